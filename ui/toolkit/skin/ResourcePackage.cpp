/*
 * Keeps one open archive handle per full path in a process-wide table, guarded by a recursive
 * lock, and reads whole entries through those handles. OpenResourcePackage turns the path into a
 * key and returns the kept handle, or opens and records a new one. On its first call it also
 * installs ReadResourceEntry as host's pack-entry reader. ReadResourceEntry holds the lock across
 * opening, entry selection and reading, and then calls OpenResourcePackage, which takes the same
 * lock again; that is why the mutex is recursive.
 */
#include "ui/toolkit/skin/ResourcePackage.h"

#include <map>

#include "engine/map/jInStream.h"
#include "platform/files/Path.h"
#include "host/GifImage.h"

namespace toolkit {

namespace {

struct PackageTable {
  std::recursive_mutex mutex;
  std::map<std::u16string, jArchiveHandle> open;  // by ResourcePackageKey
  // Set on the first open so the reader is installed only once; CloseResourcePackage leaves it
  // set.
  bool readerInstalled = false;
};

PackageTable& Packages() {
  // Never destroyed: the skin closes its archives from wherever it is torn down, a static's
  // destructor at exit included; the lock and the handles must still be there.
  static PackageTable& table = *new PackageTable;
  return table;
}

// Called only with table.mutex held, so two first opens cannot both install the reader.
void InstallPackEntryReader(PackageTable& table) {
  if (table.readerInstalled) return;
  table.readerInstalled = true;
  shellbase::SetPackEntryReader(
      [](std::u16string_view archive, std::string_view entry, std::vector<uint8_t>& bytes) {
        return ReadResourceEntry(archive, entry, shellbase::kMaxGifBytes, bytes);
      });
}

}  // namespace

std::unique_lock<std::recursive_mutex> LockResourcePackages() {
  return std::unique_lock<std::recursive_mutex>(Packages().mutex);
}

std::u16string GetProgramFolder() {
  std::u16string folder = platform::ProgramFolder();
  while (folder.size() > 1 && platform::IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

std::u16string ResourcePackageKey(std::u16string_view path) {
  std::u16string normal = platform::NormalizeSeparators(path);
  // A path not starting with '/' is taken as relative: "LangPack.rsr" is joined to the program
  // folder, so the relative and full spellings share one key.
  if (normal.empty() || normal.front() != u'/') {
    normal = platform::PathJoin(platform::NormalizeSeparators(GetProgramFolder()), normal);
  }
  return normal;
}

jArchiveHandle OpenResourcePackage(std::u16string_view path) {
  if (path.empty()) return nullptr;
  PackageTable& table = Packages();
  std::lock_guard<std::recursive_mutex> lock(table.mutex);
  InstallPackEntryReader(table);
  const std::u16string key = ResourcePackageKey(path);
  auto found = table.open.find(key);
  if (found != table.open.end()) return found->second;
  jArchiveHandle handle = jOpenArchive(key);
  // A failed open is not recorded, so the next call for the same path tries again.
  if (handle) table.open.emplace(key, handle);
  return handle;
}

int32_t CloseResourcePackage() {
  PackageTable& table = Packages();
  std::lock_guard<std::recursive_mutex> lock(table.mutex);
  for (auto& [key, handle] : table.open) jCloseArchive(handle);
  table.open.clear();
  return 0;
}

int ReadResourceEntry(std::u16string_view archivePath, std::string_view entry, uint64_t maxBytes,
                      std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Held across opening, entry selection and reading because the handle has one current entry;
  // OpenResourcePackage then locks the same recursive mutex again.
  auto lock = LockResourcePackages();
  jArchiveHandle handle = OpenResourcePackage(archivePath);
  if (!handle) return shellbase::kGifErrOpenFailed;
  jArchiveInStream stream(handle, entry, archivePath);
  if (!stream.IsOpen()) return shellbase::kGifErrOpenFailed;
  const uint64_t size = stream.EntryInfo().uncompressedSize;
  // Checked before resize, so an oversize entry allocates nothing.
  if (size > maxBytes) return shellbase::kGifErrNoMemory;
  bytes.resize(static_cast<size_t>(size));
  // An empty entry skips the read and succeeds with empty bytes.
  if (!bytes.empty() && !stream.Read(static_cast<uint32_t>(bytes.size()), bytes.data())) {
    bytes.clear();
    return shellbase::kGifErrReadFailed;
  }
  return 0;
}

}  // namespace toolkit
