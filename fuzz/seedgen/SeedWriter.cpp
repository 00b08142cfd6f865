/*
 * Lays seeds out as folder/target/name, counting the seeds written and keeping the first error
 * message. Put writes bytes itself, while builders that write their own files ask PathFor for a
 * path and report the outcome through Wrote. SkinXml and OsmExtract give access to the optional
 * source folders.
 */
#include "fuzz/seedgen/SeedWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Text.h"

namespace seedgen {

SeedWriter::SeedWriter(std::string folder, std::string skinXmlFolder, std::string osmFolder)
    : m_folder(std::move(folder)),
      m_skinXmlFolder(std::move(skinXmlFolder)),
      m_osmFolder(std::move(osmFolder)) {}

std::u16string SeedWriter::PathFor(std::string_view target, std::string_view name) {
  const std::filesystem::path dir = std::filesystem::path(m_folder) / std::string(target);
  std::error_code ec;
  // Errors land in ec instead of throwing, and only the first message is kept; the path is still
  // returned, so the later write fails and is counted as a failure too.
  std::filesystem::create_directories(dir, ec);
  if (ec && m_error.empty()) m_error = "cannot make " + dir.string() + ": " + ec.message();
  return platform::Utf8ToUtf16((dir / std::string(name)).string());
}

void SeedWriter::Put(std::string_view target, std::string_view name, std::string_view bytes) {
  const std::string path = platform::Utf16ToUtf8(PathFor(target, name));
  // trunc makes a rerun overwrite the old seed; binary keeps the bytes unchanged.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream is false if the open or the write failed.
  Wrote(target, name, static_cast<bool>(file));
}

void SeedWriter::Wrote(std::string_view target, std::string_view name, bool written) {
  if (written) {
    ++m_count;
  } else if (m_error.empty()) {
    m_error = "cannot write " + std::string(target) + "/" + std::string(name);
  }
}

std::string SeedWriter::SkinXml(std::string_view name) const {
  if (m_skinXmlFolder.empty()) return {};
  std::ifstream in(std::filesystem::path(m_skinXmlFolder) / std::string(name), std::ios::binary);
  // An unreadable or missing file leaves the stream failed, which gives empty text.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string SeedWriter::OsmExtract(std::string_view name) const {
  if (m_osmFolder.empty()) return {};
  // The path is joined but not checked; the caller finds out whether the file exists.
  return (std::filesystem::path(m_osmFolder) / std::string(name)).string();
}

}  // namespace seedgen
