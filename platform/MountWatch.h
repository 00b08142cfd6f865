// Removed storage: the folders the program reads maps from are watched through the mount table
// (/proc/self/mountinfo). Each folder is tied to the mount that holds it (its real path's
// longest mount point); when that mount leaves the table, the folder's storage is gone and the
// watch reports it.
//
// The path reported for a lost mount is its mount point when the folder, as the program names
// it, lies under that mount point; otherwise (a folder reached through a symbolic link) the
// folder's own name, so that a map path that begins with the folder's name is found either way.
//
// The kernel marks the table's file with POLLPRI/POLLERR when the table changes; the watch's
// thread waits for that and for Wake. A table that is a regular file (a test's) never signals:
// Wake or Check re-reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

inline constexpr char kMountTablePath[] = "/proc/self/mountinfo";

struct MountEntry {
  uint32_t id = 0;
  std::string mountPoint;  // unescaped
};

// The mounts of a mountinfo text, in order; lines that do not parse are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);
// The index of the mount that holds realPath (absolute, no links): the longest mount point that
// is the path or one of its parent folders, the later entry of equal ones (it is mounted over
// the earlier). -1 when none does.
int MountHolding(const std::vector<MountEntry>& mounts, std::string_view realPath);

class MountWatch {
 public:
  // Called with the paths of the storage that went away (never empty), on the thread that
  // checked: the watch's own or Check's caller.
  using RemovedHandler = std::function<void(const std::vector<std::u16string>& paths)>;

  explicit MountWatch(RemovedHandler onRemoved, std::string tablePath = kMountTablePath);
  ~MountWatch();  // Stop
  MountWatch(const MountWatch&) = delete;
  MountWatch& operator=(const MountWatch&) = delete;

  // The folders to watch, as the program names them (any thread). They are tied to their
  // mounts at the next check.
  void SetFolders(std::vector<std::u16string> folders);
  // Reads the table now, reports the storage that left it and ties the folders to the mounts
  // that hold them now. False when the table cannot be read (nothing is reported).
  bool Check();
  // Starts the watching thread after a first check; false when the table cannot be opened.
  bool Start();
  // Any thread: the watching thread checks again.
  void Wake();
  // Ends the thread and waits for it; nothing is reported afterwards.
  void Stop();
  // Checks done so far, by the thread or Check (tests wait for the count to grow).
  uint32_t CheckCount() const { return m_checks.load(); }

 private:
  struct Watched {
    std::u16string folder;
    bool tied = false;
    uint32_t mountId = 0;
    std::string mountPoint;
  };
  void Run(int tableFd);

  RemovedHandler m_onRemoved;
  const std::string m_tablePath;
  std::mutex m_checkMutex;  // one check at a time; guards m_watched
  std::mutex m_foldersMutex;
  std::vector<std::u16string> m_folders;  // guarded by m_foldersMutex
  std::vector<Watched> m_watched;
  std::atomic<uint32_t> m_checks{0};
  std::atomic<bool> m_stopping{false};
  int m_wakeFd = -1;
  std::thread m_thread;
};

}  // namespace platform
