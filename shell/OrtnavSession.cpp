#include "shell/OrtnavSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/map/jChartSet.h"
#include "platform/File.h"
#include "platform/FolderScan.h"
#include "platform/Path.h"
#include "platform/SettingsStore.h"
#include "platform/StopSignals.h"
#include "platform/Text.h"
#include "shell/FrameBmp.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"
#include "shell/SettingsTable.h"

namespace shell {
namespace {

using platform::fw::DisplayEvent;
using platform::fw::DisplayEventType;

// How long the loop waits for an event before it looks at the stop flag again.
constexpr uint32_t kLoopWaitMs = 50;
constexpr int32_t kFallbackScale = 25000;

bool IsMapFile(std::u16string_view path) {
  std::u16string ext(platform::ExtensionOf(path));
  for (char16_t& c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ext == u".dcm";
}

class Session {
 public:
  Session(const OrtnavOptions& options, platform::fw::Display& display,
          platform::fw::HeadlessDisplay* headless)
      : m_options(options), m_display(display), m_headless(headless) {}

  ~Session() {
    if (m_context) {
      m_context->StopGps();
      m_context->StopPowerThread();
    }
  }

  int Start();
  int Loop(const std::vector<ScriptLine>& script);
  int Close();

 private:
  bool OpenMap(const std::u16string& path);
  void Handle(const DisplayEvent& event);
  void PresentFrame();
  void SaveFrame(const std::string& name);
  // Takes events for ms of real time (at least every one that is waiting).
  void PumpFor(uint32_t ms);
  // Runs one script line; an exit status when the run is to end, else -1.
  int RunLine(const ScriptLine& line);

  const OrtnavOptions& m_options;
  platform::fw::Display& m_display;
  platform::fw::HeadlessDisplay* m_headless;
  std::unique_ptr<platform::SettingsStore> m_settings;
  std::unique_ptr<OrtaviaContext> m_context;
  std::unique_ptr<OrtaviaDoc> m_doc;
  uint32_t m_frames = 0;
  bool m_pointerDown = false;
  bool m_closeRequested = false;
};

int Session::Start() {
  if (!m_options.folder.empty()) {
    platform::SetProgramFolder(platform::Utf8ToUtf16(m_options.folder));
  }
  const std::u16string folder = platform::ProgramFolder();
  const std::u16string font = platform::PathJoin(folder, u"system.oaf");
  if (!platform::FileExists(font)) {
    std::fprintf(stderr, "Cannot find file %s\n", platform::ToNativePath(font).c_str());
    return kExitStartFailed;
  }
  if (!m_options.frames.empty()) {
    std::error_code error;
    std::filesystem::create_directories(m_options.frames, error);
    if (error) {
      std::fprintf(stderr, "ortnav: cannot make the frames folder %s\n", m_options.frames.c_str());
      return kExitStartFailed;
    }
  }
  const std::u16string profile = m_options.profile.empty()
                                     ? DefaultProfilePath()
                                     : platform::Utf8ToUtf16(m_options.profile);
  m_settings = std::make_unique<platform::SettingsStore>(profile);
  m_context.reset(new (std::nothrow) OrtaviaContext(&m_display, *m_settings));
  if (m_context == nullptr || !m_context->Valid()) {
    std::fprintf(stderr, "ortnav: no memory for the screen context\n");
    return kExitStartFailed;
  }
  m_context->SetViewSize(m_display.ScreenWidth(), m_display.ScreenHeight());
  m_doc = std::make_unique<OrtaviaDoc>(*m_settings, m_context.get());

  std::u16string map = platform::Utf8ToUtf16(m_options.map);
  if (map.empty()) {
    for (const std::u16string& path : platform::ScanFolder(folder)) {
      if (IsMapFile(path)) {
        map = path;
        break;
      }
    }
  }
  if (map.empty()) {
    std::fprintf(stderr, "ortnav: no map found in %s\n", platform::ToNativePath(folder).c_str());
  } else if (!OpenMap(map)) {
    return kExitStartFailed;
  }
  m_context->Invalidate(1);
  return kExitOk;
}

bool Session::OpenMap(const std::u16string& path) {
  if (!platform::FileExists(path)) {
    std::fprintf(stderr, "Cannot find file %s\n", platform::ToNativePath(path).c_str());
    return false;
  }
  jMapTableEntry* entry = m_context->MapTable().AddEntry();
  if (entry == nullptr || !entry->SetPath(path.c_str())) {
    std::fprintf(stderr, "ortnav: no memory for the map table\n");
    return false;
  }
  entry->SetMapSet(new (std::nothrow) jChartSet(m_context.get()));
  const int selected = m_context->SelectMapByName(path);
  if (selected != 0) {
    std::fprintf(stderr, "ortnav: cannot open the map %s (result %d)\n",
                 platform::ToNativePath(path).c_str(), selected);
    return false;
  }
  jChartSet* set = jChartSet::Of(m_context->CurrentChartSet());
  m_context->ChooseCell(set);

  // The stored view when it lies on the map, else the map's own centre and scale.
  const jChartEntry* base = set ? set->Entry(set->LastBaseEntry()) : nullptr;
  double lat = StoredToAngle(m_context->Value("StartLat"));
  double lon = StoredToAngle(m_context->Value("StartLon"));
  double scale = m_context->Value("StartScale");
  if (base != nullptr &&
      !(lat <= base->north && lat >= base->south && lon >= base->west && lon <= base->east)) {
    lat = (static_cast<double>(base->north) + base->south) / 2;
    lon = (static_cast<double>(base->west) + base->east) / 2;
    scale = set->scale > 0 ? set->scale : kFallbackScale;
  }
  const jGeoPoint centre{lat, lon};
  const jPoint anchor{m_display.ScreenWidth() / 2, m_display.ScreenHeight() / 2};
  m_context->SetTrueScale(true);
  m_context->SetView(scale, &centre, &anchor);
  return true;
}

void Session::PresentFrame() {
  const jBox screen{0, 0, m_display.ScreenWidth() - 1, m_display.ScreenHeight() - 1};
  m_context->Present(nullptr, screen);
  if (m_options.frames.empty() || m_frames >= kMaxSavedFrames) return;
  char name[16];
  std::snprintf(name, sizeof name, "%04u", m_frames);
  ++m_frames;
  SaveFrame(name);
}

void Session::SaveFrame(const std::string& name) {
  if (m_options.frames.empty()) return;
  platform::fw::Frame565 frame;
  const std::string path = m_options.frames + "/" + name + ".bmp";
  if (!m_display.ReadFrame(frame) || !WriteFrameBmp(frame, path)) {
    std::fprintf(stderr, "ortnav: cannot write the frame %s\n", path.c_str());
  }
}

void Session::Handle(const DisplayEvent& event) {
  jContextLock viewLock(*m_context, &jContext::LockView);
  switch (event.type) {
    case DisplayEventType::Redraw:
      PresentFrame();
      break;
    case DisplayEventType::PointerDown:
      m_pointerDown = true;
      m_context->BeginDrag(event.x, event.y);
      break;
    case DisplayEventType::PointerMove:
      if (m_pointerDown) m_context->DragTo(event.x, event.y);
      break;
    case DisplayEventType::PointerUp:
      if (!m_pointerDown) break;
      m_pointerDown = false;
      if (m_context->EndDrag(event.x, event.y) != 0) m_context->Invalidate(1);
      break;
    case DisplayEventType::SizeChanged:
      m_context->SetViewSize(event.width, event.height);
      m_context->Invalidate(1);
      break;
    case DisplayEventType::Close:
      m_closeRequested = true;
      break;
    default:
      break;
  }
}

void Session::PumpFor(uint32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  DisplayEvent event;
  while (!m_closeRequested) {
    const auto now = std::chrono::steady_clock::now();
    const bool due = now >= end;
    const uint32_t left =
        due ? 0
            : static_cast<uint32_t>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count());
    if (!m_display.WaitEvent(event, left)) {
      if (due) return;
      continue;
    }
    Handle(event);
  }
}

int Session::RunLine(const ScriptLine& line) {
  using platform::fw::InputStepKind;
  switch (line.kind) {
    case ScriptLineKind::Input: {
      const platform::fw::InputStep& step = line.input;
      if (step.kind == InputStepKind::Wait) {
        PumpFor(step.ms);
      } else if (step.kind == InputStepKind::Frame) {
        PumpFor(0);
        SaveFrame(step.name);
      } else if (step.kind == InputStepKind::Hold) {
        platform::fw::InjectInputStep(*m_headless, step);
        PumpFor(step.ms);
        platform::fw::InjectHoldRelease(*m_headless, step);
      } else {
        platform::fw::InjectInputStep(*m_headless, step);
      }
      PumpFor(0);
      return -1;
    }
    case ScriptLineKind::AwaitIdle:
      PumpFor(0);
      return -1;
    case ScriptLineKind::AwaitGpsFix:
    case ScriptLineKind::AwaitFollowing: {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(line.ms);
      while (std::chrono::steady_clock::now() < end) {
        if (m_context->GetPortState() != 0 && m_context->CanFollowGps() != 0) return -1;
        PumpFor(kLoopWaitMs);
        if (m_closeRequested) return -1;
      }
      std::fprintf(stderr, "ortnav: line %d: await timed out\n", line.line);
      return kExitScriptTimeOut;
    }
    case ScriptLineKind::AnswerMenu:
    case ScriptLineKind::AnswerMessage:
      // No menu or box of the start waits for an answer yet: the answer has nothing to close.
      PumpFor(0);
      return -1;
    case ScriptLineKind::Close:
      m_closeRequested = true;
      return -1;
  }
  return -1;
}

int Session::Loop(const std::vector<ScriptLine>& script) {
  const bool scripted = m_headless != nullptr && !m_options.script.empty();
  size_t next = 0;
  DisplayEvent event;
  while (!m_closeRequested && !platform::StopRequested()) {
    if (m_display.WaitEvent(event, scripted ? 0 : kLoopWaitMs)) {
      Handle(event);
      continue;
    }
    if (!scripted) continue;
    // The script goes on once no event is waiting; its end closes the program.
    if (next >= script.size()) break;
    const int result = RunLine(script[next++]);
    if (result >= 0) return result;
  }
  return kExitOk;
}

int Session::Close() {
  m_context->StopGps();
  m_context->StopPowerThread();
  if (!m_doc->WriteCloseSettings()) {
    std::fprintf(stderr, "ortnav: cannot write the settings %s\n",
                 platform::ToNativePath(m_settings->Path()).c_str());
  }
  return kExitOk;
}

}  // namespace

std::u16string DefaultProfilePath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != 0) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    base = std::string(home) + "/.config";
  } else {
    base = ".";
  }
  const std::string folder = base + "/Ortnav";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return platform::Utf8ToUtf16(folder + "/Settings.reg");
}

int RunOrtnav(const OrtnavOptions& options, platform::fw::Display& display,
              platform::fw::HeadlessDisplay* headless, const std::vector<ScriptLine>& script) {
  Session session(options, display, headless);
  const int started = session.Start();
  if (started != kExitOk) return started;
  const int looped = session.Loop(script);
  const int closed = session.Close();
  return looped != kExitOk ? looped : closed;
}

}  // namespace shell
