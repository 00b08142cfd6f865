// The context's texts in the interface language, the main window's title with the map's
// extras, the clock, the small answers the drawing asks the application for, and what the
// engine's events tell the driver (arrival, a failed download).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "engine/core/geometry/PointScale.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Clock.h"
#include "platform/files/FolderScan.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "shell/context/ContextHost.h"
#include "shell/context/ContextStrings.h"
#include "shell/context/OrtaviaContext.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/toolkit/search/ContentIndexHook.h"

namespace shell {

namespace {

// The clock's view timer.
constexpr uint32_t kClockTimerId = 182;
constexpr uint32_t kMsPerMinute = 60000;
// The status text buffer's size in characters.
constexpr size_t kStatusTextChars = 128;
// The point-of-interest classes of the approach warning: bit i of "WarnPOI" loads class 1001 + i.
constexpr int32_t kFirstWarningClass = 1001;
constexpr int kWarningClassCount = 3;
// The application title when no map is current.
constexpr char16_t kApplicationTitle[] = u"Trafeo@Brevmo";
// Auto-zoom levels.
constexpr int kMinAutoZoomLevel = 1;
constexpr int kMaxAutoZoomLevel = 10;

std::u16string Cut(std::u16string text) {
  if (text.size() > kStatusTextChars - 1) text.resize(kStatusTextChars - 1);
  return text;
}

std::string_view FixedText(const char* text, size_t capacity) {
  return {text, strnlen(text, capacity)};
}

}  // namespace

std::u16string OrtaviaContext::GetStatusText() {
  const uint32_t id = m_pendingStatusId.exchange(0);
  if (id != 0) {
    std::u16string text = ContextString(id);
    if (!text.empty()) return Cut(std::move(text));
  }
  return GetDrawingText();
}

std::u16string OrtaviaContext::GetDrawingText() {
  return shellbase::UiText(u"@status_drawing");
}

std::u16string OrtaviaContext::GetSeekingText() {
  std::u16string text = ContextStringFor(kStrSeeking, kStrSeekingRu, GetCodePage());
  return text.empty() ? u"Seeking..." : text;
}

std::u16string OrtaviaContext::GetIndexingText() {
  std::u16string text = ContextStringFor(kStrIndexing, kStrIndexingRu, GetCodePage());
  return text.empty() ? u"Indexing..." : text;
}

std::u16string OrtaviaContext::GetScanningText() {
  return shellbase::UiText(u"@status_scanning");
}

std::u16string OrtaviaContext::GetLoadingText(const char16_t* /*mapName*/, int /*flag*/) {
  return shellbase::UiText(u"@status_loading");
}

std::u16string OrtaviaContext::GetApplyingJamsText() {
  return shellbase::UiText(u"@status_applying_jams");
}

int OrtaviaContext::GetCodePage() const { return shellbase::GetUiCodePage(); }

void OrtaviaContext::ShowStatusText(DeviceContext dc, const char16_t* text) {
  if (statusDisplay.load() == kStatusDisplayHidden) return;
  if (text == nullptr || text[0] == 0) return;
  jGPSContext::ShowStatusText(dc, text);
}

void OrtaviaContext::ShowClock(int on) {
  jGPSContext::ShowClock(on);
  if (Host() != nullptr && Host()->HasView()) {
    if (on != 0) {
      // To the next full minute, so the shown minute turns with the real one.
      const platform::LocalDateTime now = platform::LocalNow();
      const uint32_t second = static_cast<uint32_t>(std::clamp(now.second, 0, 59));
      SetViewTimer(kClockTimerId, kMsPerMinute - second * 1000);
    } else {
      KillViewTimer(kClockTimerId);
    }
  }
  SetRedraw();
}

// ---- Map extras and the title ----

void OrtaviaContext::ReadMapInfoTexts() {
  const jMapTableEntry* entry = MapTable().Entry(MapTable().current);
  if (entry == nullptr || entry->Path() == nullptr) return;
  const std::u16string path = entry->Path();
  const std::u16string prefix = std::u16string(platform::FileNamePart(path)) + u".";
  for (const std::u16string& file :
       platform::FindFilesLike(platform::FolderPart(path), prefix, u".txt")) {
    AddMapInfoText(entry->MapSet(), file);
  }
}

void OrtaviaContext::LoadMapExtras() {
  if (MapTable().Entry(MapTable().current) == nullptr) return;
  ReadMapInfoTexts();
  toolkit::RefreshContentEnumerator();
}

void OrtaviaContext::UpdateTitle() {
  std::u16string title;
  if (const jChartSet* mapSet = jChartSet::Of(CurrentChartSet())) {
    const bool local = mapSet->codePage == GetCodePage();
    const std::string_view name = local ? FixedText(mapSet->localTitle, sizeof mapSet->localTitle)
                                        : FixedText(mapSet->title, sizeof mapSet->title);
    title = platform::DecodeCodePage(mapSet->codePage, name);
  }
  if (title.empty()) title = kApplicationTitle;
  if (Host() != nullptr) Host()->SetFrameTitle(title);

  ClearFoundPoints();
  const int32_t warnings = Value("WarnPOI");
  if ((warnings & ((1 << kWarningClassCount) - 1)) == 0) return;
  ReadMapInfoTexts();
  for (int bit = 0; bit < kWarningClassCount; ++bit) {
    if ((warnings & (1 << bit)) != 0) screens::LoadContentPoints(kFirstWarningClass + bit, u"");
  }
}

// A map switch ends here: the title follows the new map.
void OrtaviaContext::OnMapTableChanged() { UpdateTitle(); }

// No setting of its own: patterns are left out only while the whole buffer is drawn plainly.
int OrtaviaContext::AllowPatternFill() const { return plainDrawing.load() != 0 ? 0 : 1; }

void OrtaviaContext::SetNightPalette(int on) { SetNightMode(on != 0); }

double OrtaviaContext::PointScale() const { return PointScaleMm(*this); }

bool OrtaviaContext::SetAutoZoomScale(int level) {
  const uint8_t clamped = static_cast<uint8_t>(std::clamp(level, kMinAutoZoomLevel, kMaxAutoZoomLevel));
  if (clamped == autoZoomLevel) return false;
  autoZoomLevel = clamped;
  return true;
}

void OrtaviaContext::OnNamedEvent(const char16_t* name, int flag) {
  // Any thread: the message box opens on the user-interface thread.
  if (name != nullptr && std::u16string_view(name) == u"ErrorUpdate") {
    if (Host() != nullptr) Host()->PostToFrame(kMsgTellDriver, kTellUpdateFailed, 0);
    return;
  }
  jGPSContext::OnNamedEvent(name, flag);
}

void OrtaviaContext::OnArrival() {
  if (Host() != nullptr) Host()->PostToFrame(kMsgTellDriver, kTellArrival, 0);
}

void OrtaviaContext::OnMapFileLost(std::u16string_view path) {
  {
    const std::lock_guard<std::mutex> lock(m_lostMapsMutex);
    try {
      m_lostMapFiles.emplace_back(path);
    } catch (const std::bad_alloc&) {
      return;  // the map is closed all the same; only the telling is lost
    }
  }
  if (Host() != nullptr) Host()->PostToFrame(kMsgTellDriver, kTellMapLost, 0);
}

std::vector<std::u16string> OrtaviaContext::TakeLostMapFiles() {
  std::vector<std::u16string> taken;
  const std::lock_guard<std::mutex> lock(m_lostMapsMutex);
  taken.swap(m_lostMapFiles);
  return taken;
}

}  // namespace shell
