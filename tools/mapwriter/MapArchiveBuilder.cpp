/*
 * Gathers named entries in memory and writes them as a zip file through minizip. Stored entries go
 * through minizip unchanged, while deflated entries are compressed ahead of the writer by an
 * EntryDeflater and written raw with their uncompressed size and CRC. The deflater gets the
 * deflated entries in archive order and a counter over only those entries keeps each Take matching
 * its entry.
 */
#include "tools/mapwriter/MapArchiveBuilder.h"

#include <zip.h>

#include "platform/files/Path.h"
#include "tools/mapwriter/EntryDeflater.h"

namespace mapwriter {

uint32_t ArchiveDate::DosDateTime() const {
  // DOS layout: years since 1980 in bits 9-15, month in bits 5-8, day in bits 0-4; the date fills
  // the upper 16 bits of the result.
  const uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) |
                        (static_cast<uint32_t>(month) << 5) | static_cast<uint32_t>(day);
  const uint32_t time = (static_cast<uint32_t>(hour) << 11) | (static_cast<uint32_t>(minute) << 5) |
                        static_cast<uint32_t>(second / 2);
  return (date << 16) | time;
}

MapArchiveBuilder& MapArchiveBuilder::Add(std::string_view name, std::string_view bytes,
                                          ArchiveMethod method, ArchiveDate date) {
  m_entries.push_back({std::string(name), std::string(bytes), method, date});
  return *this;
}

MapArchiveBuilder& MapArchiveBuilder::Adopt(std::string name, std::string bytes,
                                            ArchiveMethod method, ArchiveDate date) {
  m_entries.push_back({std::move(name), std::move(bytes), method, date});
  return *this;
}

bool MapArchiveBuilder::WriteTo(std::u16string_view path, unsigned threads, int level) const {
  // Views into the entries' own strings, which outlive the deflater because it is local to this
  // call.
  std::vector<std::string_view> deflated;
  for (const Entry& e : m_entries) {
    if (e.method == ArchiveMethod::Deflated) deflated.push_back(e.bytes);
  }
  const std::string native = platform::ToNativePath(path);
  zipFile zip = zipOpen64(native.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  // Started after the file opens, so that a path that cannot be written costs no compression.
  EntryDeflater deflater(std::move(deflated), level, threads);
  size_t nextDeflated = 0;
  bool ok = true;
  for (const Entry& e : m_entries) {
    zip_fileinfo info{};
    info.dosDate = e.date.DosDateTime();
    if (e.method == ArchiveMethod::Stored) {
      ok = zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                 0) == ZIP_OK;
      // Nothing is written for an empty entry; it is still opened and closed.
      if (ok && !e.bytes.empty()) {
        ok = zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) ==
             ZIP_OK;
      }
      if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    } else {
      // Deflated by the workers; written raw with the sizes and check of the uncompressed bytes,
      // and with the headers minizip gives an entry it deflates itself at this level (the text
      // mark included).
      const DeflatedEntry packed = deflater.Take(nextDeflated++);
      info.internal_fa = packed.text ? 1 : 0;
      // Raw mode (the 1 after level) makes minizip write the bytes as given; level, window, memory
      // level and strategy only shape the headers.
      ok = packed.ok &&
           zipOpenNewFileInZip3_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, level, 1, -MAX_WBITS, kZipMemoryLevel,
                                   Z_DEFAULT_STRATEGY, nullptr, 0, 0) == ZIP_OK;
      if (ok) {
        ok = zipWriteInFileInZip(zip, packed.bytes.data(),
                                 static_cast<unsigned>(packed.bytes.size())) == ZIP_OK;
        // minizip saw only compressed bytes, so the uncompressed size and CRC are supplied here.
        if (zipCloseFileInZipRaw64(zip, e.bytes.size(), packed.crc32) != ZIP_OK) ok = false;
      }
    }
    // After a failure the remaining entries are not taken; the deflater's destructor drops them.
    if (!ok) break;
  }
  // Called even after a failure so that the file is closed; its own failure also makes the result
  // false.
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

}  // namespace mapwriter
