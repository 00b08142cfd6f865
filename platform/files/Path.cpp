/*
 * Handles paths held as UTF-16: backslashes become '/', the name, folder and extension parts are
 * views into the caller's text, and native paths are UTF-8. It also keeps the program folder: the
 * executable's path, read once, and an override set by SetProgramFolder, guarded by a mutex so
 * that readers and the setter may run on different threads.
 */
#include "platform/files/Path.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex g_folderMutex;
std::u16string g_folderOverride;

// readlink writes no terminator, so the length it returns sizes the text. On failure a relative
// name is used, whose folder part "./" still gives ProgramFolder a usable folder.
std::u16string ReadExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return u"./ortnav";
  buffer.resize(static_cast<size_t>(n));
  return FromNativePath(buffer);
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

std::u16string NormalizeSeparators(std::u16string_view path) {
  std::u16string out(path);
  for (auto& c : out) {
    if (c == u'\\') c = u'/';
  }
  return out;
}

std::u16string PathJoin(std::u16string_view dir, std::u16string_view name) {
  std::u16string out = NormalizeSeparators(dir);
  size_t start = 0;
  while (start < name.size() && IsSeparator(name[start])) ++start;
  // An empty dir adds no '/', so PathJoin("", "/x") gives the relative "x".
  if (!out.empty() && out.back() != u'/') out += u'/';
  out += NormalizeSeparators(name.substr(start));
  return out;
}

std::u16string_view FileNamePart(std::u16string_view path) {
  // Searching back from the end finds the last separator of either kind: "a\\b/c.zip" gives
  // "c.zip".
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return path.substr(i);
  }
  return path;
}

std::u16string_view FolderPart(std::u16string_view path) {
  // The folder keeps its trailing separator: "a/b/c" gives "a/b/".
  return path.substr(0, path.size() - FileNamePart(path).size());
}

std::u16string_view ExtensionOf(std::u16string_view path) {
  const std::u16string_view name = FileNamePart(path);
  const size_t dot = name.rfind(u'.');
  // Only the last dot counts, so "x.tar.gz" gives ".gz", and ".hidden" is all extension.
  return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

std::u16string_view WithoutExtension(std::u16string_view path) {
  return path.substr(0, path.size() - ExtensionOf(path).size());
}

std::u16string MapStem(std::u16string_view mapPath) {
  std::u16string_view stem = FileNamePart(mapPath);
  // ".zip" is tested first, so "x.dcm.zip" loses both suffixes, while "x.zip.dcm" loses only
  // ".dcm".
  if (EndsWithNoCase(stem, u".zip")) stem.remove_suffix(4);
  if (EndsWithNoCase(stem, u".dcm")) stem.remove_suffix(4);
  return std::u16string(stem);
}

std::string ToNativePath(std::u16string_view path) {
  return Utf16ToUtf8(NormalizeSeparators(path));
}

std::u16string FromNativePath(std::string_view path) { return Utf8ToUtf16(path); }

std::u16string AbsolutePath(std::u16string_view path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::path whole = std::filesystem::absolute(ToNativePath(path), error);
  // When the working directory cannot be resolved, the path comes back as given with only its
  // separators normalised.
  if (error) return NormalizeSeparators(path);
  return FromNativePath(whole.lexically_normal().string());
}

std::u16string ExecutablePath() {
  // Read on the first call only; the lock then guards just the override.
  static const std::u16string real = ReadExecutablePath();
  std::lock_guard lock(g_folderMutex);
  if (g_folderOverride.empty()) return real;
  return PathJoin(g_folderOverride, FileNamePart(real));
}

std::u16string ProgramFolder() {
  std::u16string folder(FolderPart(ExecutablePath()));
  if (folder.empty()) folder = u"./";
  return folder;
}

void SetProgramFolder(std::u16string_view folder) {
  std::lock_guard lock(g_folderMutex);
  g_folderOverride = NormalizeSeparators(folder);
  // The trailing '/' lets PathJoin and FolderPart treat the override as a folder: "d" is stored as
  // "d/".
  if (!g_folderOverride.empty() && g_folderOverride.back() != u'/') g_folderOverride += u'/';
}

}  // namespace platform
