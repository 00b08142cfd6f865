/*
 * Reads and writes a cache of map paths and their names as UTF-16 little-endian text: a header
 * line, then one path line and one name line per map. UpdateMapNameCache reads the file, and
 * RefreshMapNames drops paths that were not found and names new ones through the caller's
 * function. The file is rewritten only when that changed something or the read failed. The result
 * follows the order of the found paths.
 */
#include "shell/startup/MapNameCache.h"

#include <algorithm>

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"

namespace shell {

namespace {
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kHeaderMark[] = u"OA1";

std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Bytes go in pairs, low byte first: 0x41 0x00 gives u'A'. An odd last byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                         (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return text;
}

void AppendUtf16Le(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
}
}  // namespace

bool ParseMapNameCache(std::string_view bytes, std::vector<MapNameEntry>& entries) {
  entries.clear();
  std::u16string text = DecodeUtf16Le(bytes);
  if (!text.empty() && text.front() == kByteOrderMark) text.erase(0, 1);
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    // A CR before the LF is removed as well. Text ending in a line break adds no empty last line,
    // because the loop stops once start reaches the end.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // Without the header mark on the first line, nothing counts as cached. After the header the
  // lines pair up, and an odd last line is ignored.
  if (lines.empty() || lines.front().rfind(kHeaderMark, 0) != 0) return false;
  for (size_t i = 1; i + 1 < lines.size(); i += 2) {
    entries.push_back({std::move(lines[i]), std::move(lines[i + 1])});
  }
  return true;
}

std::string FormatMapNameCache(const std::vector<MapNameEntry>& entries) {
  std::string out;
  AppendUtf16Le(out, kMapNameCacheHeader);
  for (const MapNameEntry& entry : entries) {
    AppendUtf16Le(out, entry.path);
    AppendUtf16Le(out, u"\n");
    AppendUtf16Le(out, entry.name);
    AppendUtf16Le(out, u"\n");
  }
  return out;
}

bool RefreshMapNames(std::vector<MapNameEntry>& entries, const std::vector<std::u16string>& found,
                     const std::function<std::u16string(const std::u16string&)>& nameOf) {
  const size_t before = entries.size();
  // Entries whose path was not found this time are dropped, and any drop counts as a change.
  std::erase_if(entries, [&](const MapNameEntry& entry) {
    return std::find(found.begin(), found.end(), entry.path) == found.end();
  });
  bool changed = entries.size() != before;
  for (const std::u16string& path : found) {
    // A path already present, including one added earlier in this loop, is not named again, so a
    // duplicate in found adds only one entry.
    const bool known = std::any_of(entries.begin(), entries.end(),
                                   [&](const MapNameEntry& entry) { return entry.path == path; });
    if (known) continue;
    // A line break inside a name would split its pair.
    std::u16string name = nameOf ? nameOf(path) : std::u16string();
    std::replace_if(name.begin(), name.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }, u' ');
    entries.push_back({path, std::move(name)});
    changed = true;
  }
  return changed;
}

std::vector<MapNameEntry> UpdateMapNameCache(
    std::u16string_view path, const std::vector<std::u16string>& found,
    const std::function<std::u16string(const std::u16string&)>& nameOf) {
  std::vector<MapNameEntry> entries;
  std::string bytes;
  bool cached = false;
  // A negative size or one over kMaxMapNameCacheBytes is not read. That leaves cached false, which
  // forces a write whenever there are entries.
  const int64_t size = platform::FileSize(path);
  if (size >= 0 && static_cast<uint64_t>(size) <= kMaxMapNameCacheBytes &&
      platform::ReadWholeFile(path, bytes)) {
    cached = ParseMapNameCache(bytes, entries);
  }
  const bool changed = RefreshMapNames(entries, found, nameOf);
  // An empty list is never written, and a failed write is only logged; the returned entries do not
  // depend on it.
  if ((changed || !cached) && !entries.empty() &&
      !platform::WriteFileAtomically(path, FormatMapNameCache(entries))) {
    jErrorLogDated("cannot write the map-name cache %s", platform::ToNativePath(path).c_str());
  }
  std::vector<MapNameEntry> ordered;
  for (const std::u16string& map : found) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const MapNameEntry& entry) { return entry.path == map; });
    if (it != entries.end()) ordered.push_back(*it);
  }
  return ordered;
}

}  // namespace shell
