// The context's jam application: the drawing level's load, the user told when the map is too
// old for the jam file, and the jam timer armed for the jams' expiry.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"
#include "engine/draw/jams/jJamLoader.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "ui/toolkit/skin/SkinTextFormat.h"

namespace shell {

namespace {
constexpr uint32_t kErrorBox = 16;
// The last map-version mismatch reported as a notice (major, minor, required): one notice per
// distinct triple for the whole program.
std::atomic<int64_t> g_lastReportedMajor{-1};
std::atomic<int64_t> g_lastReportedMinor{-1};
std::atomic<int64_t> g_lastReportedRequired{-1};

std::u16string VersionText(int major, int minor, int required) {
  const std::string version = std::to_string(major) + "." + std::to_string(minor);
  const std::u16string format =
      shellbase::UiText(major < required ? u"@map_version_old" : u"@map_version_loaded");
  // The pack's format names the loaded version first, then the one required.
  const std::u16string text = toolkit::FormatSkinText(format, platform::Utf8ToUtf16(version));
  return toolkit::FormatSkinText(text, platform::Utf8ToUtf16(std::to_string(required)));
}
}  // namespace

void ForgetReportedMapVersion() {
  g_lastReportedMajor = -1;
  g_lastReportedMinor = -1;
  g_lastReportedRequired = -1;
}

int OrtaviaContext::LoadJams(int flag) { return ApplyJams(flag); }

int OrtaviaContext::LoadMapJams(int flag) { return jDrawContext::LoadJams(flag); }

int OrtaviaContext::ApplyJams(int interactive) {
  KillViewTimer(kJamTimerId);
  if (jamsIgnored) return kJamsIgnoredByUser;
  const int result = LoadMapJams(interactive);

  if (result > kJamsOtherVersion) {
    const int required = result - kJamsOtherVersion;
    int major = 0, minor = 0;
    {
      jContextLock maps(*this, &jContext::LockMapData);
      if (const jChartSet* mapSet = jChartSet::Of(CurrentChartSet())) {
        major = mapSet->version;
        minor = mapSet->subversion;
      }
    }
    const std::u16string text = VersionText(major, minor, required);
    if (interactive != 0) {
      if (m_doc != nullptr) m_doc->ShowMessage(text, kErrorBox);
    } else if (g_lastReportedMajor.load() != major || g_lastReportedMinor.load() != minor ||
               g_lastReportedRequired.load() != required) {
      std::u16string notice = shellbase::UiText(u"@update_not_applied") + u"\r\n" + text;
      if (m_doc != nullptr) m_doc->PostNotification(notice);
      g_lastReportedMajor = major;
      g_lastReportedMinor = minor;
      g_lastReportedRequired = required;
    }
  }

  Invalidate(1);
  if (jamExpiry != 0) {
    const int64_t delayMs = (static_cast<int64_t>(jamExpiry) - GetLocalTimeT()) * 1000;
    if (delayMs > kMinJamTimerMs) {
      SetViewTimer(kJamTimerId, static_cast<uint32_t>(std::min<int64_t>(delayMs, 0x7FFFFFFF)));
    }
  }
  return result;
}

}  // namespace shell
