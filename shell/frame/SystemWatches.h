// The system's own notices for the main frame: storage that went away (the mount table) and
// the request to free memory (the kernel's memory pressure). Each is queued among the shell's
// notices (platform/ShellServices.h) and the frame is woken with its message, 0x8101 or the
// low-memory message 0x3FF, which takes the notice on the user-interface thread.
//
// The folders watched are those the program reads maps from: the program folder, the storage
// cards and the folder of every map in the context's map table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MemoryPressure.h"
#include "platform/MountWatch.h"

class jContext;

namespace platform::fw {
class Application;
}

namespace shell {

struct SystemWatchSources {
  std::string mountTable = platform::kMountTablePath;
  platform::MemoryPressureOptions memory;
};

class SystemWatches {
 public:
  SystemWatches(platform::fw::Application& app, SystemWatchSources sources = {});
  ~SystemWatches();  // Stop
  SystemWatches(const SystemWatches&) = delete;
  SystemWatches& operator=(const SystemWatches&) = delete;

  // Starts both watches for the frame of that window handle, watching the maps of context; a
  // source that cannot be used is told once in the error log and left.
  void Start(uint32_t frameHandle, jContext& context);
  // User-interface thread: passes the folders on when the map table's changed them; at most once
  // a second unless forced.
  void FollowMaps(jContext& context, bool force = false);
  // Ends both threads; nothing is delivered afterwards.
  void Stop();

  platform::MountWatch& Mounts() { return m_mounts; }
  platform::MemoryPressureWatch& Memory() { return m_memory; }

 private:
  platform::fw::Application& m_app;
  uint32_t m_frame = 0;
  platform::MountWatch m_mounts;
  platform::MemoryPressureWatch m_memory;
  std::vector<std::u16string> m_folders;
  uint32_t m_lastFollowTick = 0;
  bool m_started = false;
};

// The folders the program reads maps from: the program folder, the storage cards and the
// folders of the map table's maps, each once.
std::vector<std::u16string> MapFolders(jContext& context);

}  // namespace shell
