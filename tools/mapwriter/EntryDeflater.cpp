#include "tools/mapwriter/EntryDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <system_error>

namespace mapwriter {

namespace {

// Below about this much input a thread costs more than it saves; a map's small catalog-like
// entries and the test archives are compressed on the writer's thread.
constexpr size_t kBytesPerWorker = size_t{1} << 20;

unsigned WorkersFor(const std::vector<std::string_view>& entries, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  size_t total = 0;
  for (std::string_view entry : entries) total += entry.size();
  const size_t useful = std::min({size_t{threads}, entries.size(), total / kBytesPerWorker});
  return useful > 1 ? static_cast<unsigned>(useful) : 0;
}

}  // namespace

DeflatedEntry DeflateEntry(std::string_view bytes, int level) {
  DeflatedEntry entry;
  // A zip entry without zip64 extensions, as the writer makes them, holds less than 4 GiB.
  if (bytes.size() >= UINT_MAX) return entry;
  entry.crc32 =
      static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, kZipMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return entry;
  }
  entry.bytes.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  // The input in one piece, then the end, as minizip deflates an entry written in one call: the
  // bytes are then those of an entry deflated while it is written.
  const auto grow = [&] {
    if (stream.total_out == entry.bytes.size()) entry.bytes.resize(entry.bytes.size() * 2 + 64);
    stream.next_out = reinterpret_cast<Bytef*>(entry.bytes.data()) + stream.total_out;
    stream.avail_out =
        static_cast<uInt>(std::min<size_t>(entry.bytes.size() - stream.total_out, UINT_MAX));
  };
  int result = Z_OK;
  while (result == Z_OK && stream.avail_in > 0) {
    grow();
    result = deflate(&stream, Z_NO_FLUSH);
  }
  while (result == Z_OK) {
    grow();
    result = deflate(&stream, Z_FINISH);
  }
  entry.bytes.resize(stream.total_out);
  entry.ok = result == Z_STREAM_END;
  entry.text = stream.data_type == Z_TEXT;
  deflateEnd(&stream);
  if (!entry.ok) entry.bytes.clear();
  return entry;
}

EntryDeflater::EntryDeflater(std::vector<std::string_view> entries, int level, unsigned threads)
    : m_entries(std::move(entries)), m_level(level), m_ready(m_entries.size()) {
  const unsigned workers = WorkersFor(m_entries, threads);
  m_window = 2 * size_t{workers};
  try {
    for (unsigned i = 0; i < workers; ++i) m_workers.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // With fewer threads than asked, or none, the entries are compressed all the same.
  }
}

EntryDeflater::~EntryDeflater() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_room.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

DeflatedEntry EntryDeflater::Take(size_t index) {
  if (m_workers.empty()) return DeflateEntry(m_entries[index], m_level);
  std::unique_lock<std::mutex> lock(m_mutex);
  // Every entry a worker starts is finished, failed or not, so this wait ends.
  m_done.wait(lock, [&] { return m_ready[index].has_value(); });
  DeflatedEntry entry = std::move(*m_ready[index]);
  m_ready[index].reset();
  m_taken = index + 1;
  lock.unlock();
  m_room.notify_all();
  return entry;
}

void EntryDeflater::Work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_room.wait(
        lock, [&] { return m_stop || m_next >= m_entries.size() || m_next < m_taken + m_window; });
    if (m_stop || m_next >= m_entries.size()) return;
    const size_t index = m_next++;
    lock.unlock();
    DeflatedEntry entry = DeflateEntry(m_entries[index], m_level);
    lock.lock();
    m_ready[index] = std::move(entry);
    m_done.notify_all();
  }
}

}  // namespace mapwriter
