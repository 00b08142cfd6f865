/*
 * Keeps the mount watch's folders in step with the folders maps are read from. Each watch's
 * callback becomes a queued shell notice plus a message posted to the frame. Start must come
 * first, since it records the frame's handle and forces the first folder list before the mount
 * watch starts.
 */
#include "shell/frame/SystemWatches.h"

#include <algorithm>
#include <cstring>

#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/Clock.h"
#include "platform/ShellServices.h"
#include "platform/files/Path.h"
#include "platform/fw/Application.h"
#include "shell/frame/CMainFrame.h"

namespace shell {

namespace {

constexpr uint32_t kFollowMapsPeriodMs = 1000;

// Folders are compared as absolute paths, so two spellings of one folder are kept once; an empty
// folder is skipped.
void AddFolder(std::vector<std::u16string>& folders, std::u16string_view folder) {
  if (folder.empty()) return;
  std::u16string whole = platform::AbsolutePath(folder);
  if (std::find(folders.begin(), folders.end(), whole) == folders.end()) {
    folders.push_back(std::move(whole));
  }
}

}  // namespace

std::vector<std::u16string> MapFolders(jContext& context) {
  std::vector<std::u16string> folders;
  AddFolder(folders, platform::ProgramFolder());
  for (const std::u16string& card : platform::StorageCards()) AddFolder(folders, card);
  jContextLock lock(context, &jContext::LockMapData);
  // Without the map lock, only the program folder and the cards are returned.
  if (!lock.Held()) return folders;
  const jMapTable& table = context.MapTable();
  for (int32_t i = 0; i < table.count; ++i) {
    const jMapTableEntry* entry = table.Entry(i);
    if (entry == nullptr || entry->Path() == nullptr) continue;
    AddFolder(folders, platform::FolderPart(entry->Path()));
  }
  return folders;
}

SystemWatches::SystemWatches(platform::fw::Application& app, SystemWatchSources sources)
    : m_app(app),
      m_mounts(
          [this](const std::vector<std::u16string>& paths) {
            // Every removed path is queued before the single message, and the frame takes all
            // queued notices when that message arrives.
            for (const std::u16string& path : paths) {
              platform::DeliverShellChangeNotice({platform::kShellChangeDriveRemoved, path});
            }
            m_app.PostWindowMessage(m_frame, kMsgShellChange, 0, 0);
          },
          std::move(sources.mountTable)),
      m_memory(
          [this] {
            platform::DeliverLowMemoryNotice();
            m_app.PostWindowMessage(m_frame, kWmHibernate, 0, 0);
          },
          std::move(sources.memory)) {}

SystemWatches::~SystemWatches() { Stop(); }

void SystemWatches::Start(uint32_t frameHandle, jContext& context) {
  // A second Start does nothing.
  if (m_started) return;
  m_started = true;
  m_frame = frameHandle;
  // Forced, so the mount watch has its folders before it starts.
  FollowMaps(context, true);
  if (!m_mounts.Start())
    jErrorLogDated("cannot read the mount table: removed storage goes unnoticed");
  if (!m_memory.Start()) {
    jErrorLogDated("cannot read the memory figures: low memory goes unnoticed");
  } else if (m_memory.Source() == platform::MemoryPressureSource::Available &&
             m_memory.TriggerError() != 0) {
    jErrorLogDated("no memory-pressure trigger (%s): free memory is read instead",
                   std::strerror(m_memory.TriggerError()));
  }
}

void SystemWatches::FollowMaps(jContext& context, bool force) {
  const uint32_t now = platform::TickCountMs();
  // Unsigned subtraction keeps the period right when the tick counter wraps.
  if (!force && now - m_lastFollowTick < kFollowMapsPeriodMs) return;
  m_lastFollowTick = now;
  std::vector<std::u16string> folders = MapFolders(context);
  // An unchanged list is not passed on; the mount watch gets folders only when the map table's
  // folders changed.
  if (folders == m_folders) return;
  m_folders = folders;
  m_mounts.SetFolders(std::move(folders));
}

void SystemWatches::Stop() {
  m_mounts.Stop();
  m_memory.Stop();
}

}  // namespace shell
