#include "tools/mapwriter/MapArchiveBuilder.h"

#include <zip.h>

#include "platform/files/Path.h"

namespace mapwriter {

uint32_t ArchiveDate::DosDateTime() const {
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

bool MapArchiveBuilder::WriteTo(std::u16string_view path) const {
  const std::string native = platform::ToNativePath(path);
  zipFile zip = zipOpen64(native.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const Entry& e : m_entries) {
    zip_fileinfo info{};
    info.dosDate = e.date.DosDateTime();
    const bool deflated = e.method == ArchiveMethod::Deflated;
    if (zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              deflated ? Z_DEFLATED : 0, deflated ? Z_BEST_COMPRESSION : 0,
                              0) != ZIP_OK) {
      ok = false;
      break;
    }
    if (!e.bytes.empty() &&
        zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) != ZIP_OK) {
      ok = false;
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    if (!ok) break;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

}  // namespace mapwriter
