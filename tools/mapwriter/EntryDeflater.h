// Deflates an archive's entries on worker threads and hands them back in the archive's order,
// so that the writer stores the compressed bytes as they are. Deflate at one level gives the same
// bytes whichever thread runs it, so the archive does not depend on the number of threads. Only a
// few entries are compressed ahead of the writer: memory stays bounded by the largest entries,
// not by the archive.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mapwriter {

// The memory level of deflate that zip writers use.
inline constexpr int kZipMemoryLevel = 8;

struct DeflatedEntry {
  bool ok = false;     // false when zlib failed or the entry is too large for a zip entry
  std::string bytes;   // raw deflate data, no zlib header
  uint32_t crc32 = 0;  // of the uncompressed bytes
  bool text = false;   // zlib took the bytes for text, which a zip directory records
};

// Deflates bytes at level as a zip entry's data (raw deflate, zlib's default window and memory
// level and strategy), in one pass, on the calling thread.
DeflatedEntry DeflateEntry(std::string_view bytes, int level);

class EntryDeflater {
 public:
  // The entries must outlive the deflater. threads is the most threads that compress; 0 takes
  // one a core. Fewer are started for small archives, and none (entries are compressed as they
  // are taken) for one.
  EntryDeflater(std::vector<std::string_view> entries, int level, unsigned threads);
  // Stops the workers; entries not taken are dropped.
  ~EntryDeflater();
  EntryDeflater(const EntryDeflater&) = delete;
  EntryDeflater& operator=(const EntryDeflater&) = delete;

  // The entry at index, compressed, once it is ready. Entries are taken in order, each once.
  DeflatedEntry Take(size_t index);
  size_t WorkerCount() const { return m_workers.size(); }

 private:
  void Work();

  std::vector<std::string_view> m_entries;
  int m_level;
  size_t m_window = 0;  // the most entries compressed and not yet taken
  std::mutex m_mutex;
  std::condition_variable m_done;  // a worker finished an entry
  std::condition_variable m_room;  // the writer took an entry, or the workers are to stop
  size_t m_next = 0;               // the next entry a worker starts
  size_t m_taken = 0;              // entries the writer has taken
  bool m_stop = false;
  std::vector<std::optional<DeflatedEntry>> m_ready;
  std::vector<std::thread> m_workers;
};

}  // namespace mapwriter
