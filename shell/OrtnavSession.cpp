#include "shell/OrtnavSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/gps/jGuidanceStep.h"
#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/StopSignals.h"
#include "platform/sleep/SleepSignalWatcher.h"
#include "platform/Text.h"
#include "shell/frame/FrameBmp.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/frame/CMainFrame.h"
#include "host/MessageBoxes.h"
#include "ui/screens/menu/OpenMenu.h"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;

// How long the loop waits for an event before it looks at the stop flag again.
constexpr uint32_t kLoopWaitMs = 50;
// A script's wait passes in slices, so timers that fall due meanwhile fire in their order.
constexpr uint32_t kWaitSliceMs = 10;
// A course at or above a full turn is none.
constexpr double kFullCircleDeg = 360.0;
// Real time between two looks at a background condition an await waits for.
constexpr auto kAwaitPoll = std::chrono::milliseconds(1);

class Session {
 public:
  Session(const OrtnavOptions& options, platform::fw::Display& display,
          platform::fw::HeadlessDisplay* headless, const std::vector<ScriptLine>& script,
          OrtaviaApp& app)
      : m_options(options), m_display(display), m_headless(headless), m_script(script),
        m_app(app), m_scripted(headless != nullptr && !options.script.empty()) {}

  int Status() const { return m_status; }

  // One idle step of the loop; true to be called again before the loop waits.
  bool Step();
  // The answer to a message box, headless.
  int AnswerBox(std::u16string_view text, uint32_t flags);
  void OnPresented();

 private:
  // Runs script line m_next; true when it was one.
  bool RunLine(const ScriptLine& line);
  bool AwaitStep();
  // Whether the route condition of an await line holds now.
  bool RouteConditionHolds(const ScriptLine& line);
  static bool AnswerMenu(const std::pair<std::string, std::string>& answer) {
    return screens::AnswerOpenMenu(platform::Utf8ToUtf16(answer.first),
                                   platform::Utf8ToUtf16(answer.second));
  }
  static bool AnswerRecord(const std::pair<std::string, std::string>& answer) {
    return screens::AnswerOpenMenuRecord(platform::Utf8ToUtf16(answer.first),
                                         platform::Utf8ToUtf16(answer.second));
  }
  void Stop(int status);
  void SaveFrame(const std::string& name);

  const OrtnavOptions& m_options;
  platform::fw::Display& m_display;
  platform::fw::HeadlessDisplay* m_headless;
  const std::vector<ScriptLine>& m_script;
  OrtaviaApp& m_app;
  const bool m_scripted;

  size_t m_next = 0;
  uint32_t m_waitLeftMs = 0;
  std::optional<platform::fw::InputStep> m_hold;
  // What an item tap or a typed text stands for, played before the next line.
  std::deque<platform::fw::InputStep> m_expanded;
  const ScriptLine* m_await = nullptr;
  Clock::time_point m_awaitEnd;
  // A route await whose condition held: it ends with the next frame presented after that.
  bool m_awaitHeld = false;
  uint32_t m_awaitPresents = 0;
  // Where the GPS position was when an "await moved" began (unset latitude: not known yet).
  jGeoPoint m_movedFrom{kUnsetLatitude, kUnsetLatitude};
  std::atomic<uint32_t> m_presents{0};
  // Menu answers (name, command) and record answers (name, value) waiting for their menu.
  std::vector<std::pair<std::string, std::string>> m_menuAnswers;
  std::vector<std::pair<std::string, std::string>> m_recordAnswers;
  std::deque<int> m_boxAnswers;
  bool m_closing = false;
  bool m_busy = false;
  int m_status = kExitOk;

  uint32_t m_frames = 0;
  platform::fw::Frame565 m_lastFrame;
};

void Session::Stop(int status) {
  if (m_status == kExitOk) m_status = status;
  if (m_closing) return;
  m_closing = true;
  m_app.RequestClose();
}

bool Session::Step() {
  if (m_busy || m_closing) return false;
  if (platform::StopRequested()) {
    Stop(kExitOk);
    return false;
  }
  // An answer given before its menu opened closes the menu as soon as it is there.
  // Record answers go first: they belong to the menu that is open now.
  while (!m_recordAnswers.empty() && AnswerRecord(m_recordAnswers.front())) {
    m_recordAnswers.erase(m_recordAnswers.begin());
  }
  for (auto it = m_menuAnswers.begin(); it != m_menuAnswers.end();) {
    it = AnswerMenu(*it) ? m_menuAnswers.erase(it) : it + 1;
  }
  if (!m_scripted) return false;
  m_busy = true;
  bool again = true;
  if (m_waitLeftMs > 0) {
    const uint32_t slice = std::min(m_waitLeftMs, kWaitSliceMs);
    platform::SleepMs(slice);
    m_waitLeftMs -= slice;
    if (m_waitLeftMs == 0 && m_hold) {
      platform::fw::InjectHoldRelease(*m_headless, *m_hold);
      m_hold.reset();
    }
  } else if (m_await != nullptr) {
    again = AwaitStep();
  } else if (!m_expanded.empty()) {
    ScriptLine line;
    line.input = std::move(m_expanded.front());
    m_expanded.pop_front();
    again = RunLine(line);
  } else if (m_next >= m_script.size()) {
    // The script's end closes the program as "close" does.
    m_busy = false;
    Stop(kExitOk);
    return false;
  } else {
    again = RunLine(m_script[m_next++]);
  }
  m_busy = false;
  return again;
}

bool Session::AwaitStep() {
  const ScriptLine& line = *m_await;
  bool met = false;
  if (line.kind == ScriptLineKind::AwaitIdle) {
    const OrtaviaDoc* doc = m_app.Document();
    const OrtaviaContext* context = m_app.Context();
    met = doc == nullptr || !doc->StarterThreadRunning() ||
          (context != nullptr && context->firstDrawingDone.load() != 0);
  } else if (line.kind == ScriptLineKind::AwaitAnswered) {
    met = m_menuAnswers.empty() && m_recordAnswers.empty();
  } else if (line.kind == ScriptLineKind::AwaitFile) {
    met = platform::FileExists(platform::Utf8ToUtf16(line.name));
  } else if (line.kind == ScriptLineKind::AwaitResumed) {
    const CMainFrame* frame = OrtaviaDoc::MainFrame();
    met = frame != nullptr && frame->ResumesHandled() != 0;
  } else if (line.kind == ScriptLineKind::AwaitDownloads) {
    const OrtaviaDoc* doc = m_app.Document();
    met = doc != nullptr && doc->DownloadsCompleted() >= line.count;
  } else if (line.kind == ScriptLineKind::AwaitSettled) {
    // Settled, and drawn so: a frame presented after that, asked for as nothing may move.
    if (!m_awaitHeld && platform::fw::ScriptTargetsSettled()) {
      m_awaitHeld = true;
      m_awaitPresents = m_presents.load();
      for (platform::fw::Window* window : m_app.TopLevelWindows()) window->Invalidate();
    }
    met = m_awaitHeld && m_presents.load() != m_awaitPresents;
  } else if (line.kind == ScriptLineKind::AwaitGpsFix) {
    if (OrtaviaContext* context = m_app.Context()) {
      met = context->GetPortState() != 0 && context->CanFollowGps() != 0;
    }
  } else if (line.kind == ScriptLineKind::AwaitArrival) {
    // Told to the driver, and drawn so: the final prompt comes a block before the finish.
    const CMainFrame* frame = OrtaviaDoc::MainFrame();
    if (!m_awaitHeld && frame != nullptr && frame->ArrivalsTold() != 0) {
      m_awaitHeld = true;
      m_awaitPresents = m_presents.load();
      if (OrtaviaContext* context = m_app.Context()) context->Invalidate(0);
    }
    met = m_awaitHeld && m_presents.load() != m_awaitPresents;
  } else if (line.kind == ScriptLineKind::AwaitFollowing) {
    // The first fix only places the car in the view the map had; the view follows from the
    // guidance step that puts it on the car, and a script's next frame must show that.
    if (!m_awaitHeld) {
      if (OrtaviaContext* context = m_app.Context();
          context != nullptr && context->GetPortState() != 0 && context->CanFollowGps() != 0 &&
          context->follow.load() != 0 && context->followedViews.load() != 0) {
        m_awaitHeld = true;
        m_awaitPresents = m_presents.load();
        context->Invalidate(0);
      }
    }
    met = m_awaitHeld && m_presents.load() != m_awaitPresents;
  } else {
    // What the route awaits wait for must also be on screen: a frame presented after the
    // condition held.
    if (!m_awaitHeld && RouteConditionHolds(line)) {
      m_awaitHeld = true;
      m_awaitPresents = m_presents.load();
      // A condition met while nothing moves (a route planned from taps, the GPS off) brings no
      // frame of its own: ask for one.
      if (OrtaviaContext* context = m_app.Context()) context->Invalidate(0);
    }
    met = m_awaitHeld && m_presents.load() != m_awaitPresents;
  }
  if (met) {
    m_await = nullptr;
    return true;
  }
  if (Clock::now() >= m_awaitEnd) {
    m_await = nullptr;
    if (line.kind == ScriptLineKind::AwaitIdle) return true;
    std::fprintf(stderr, "ortnav: line %d: await timed out\n", line.line);
    Stop(kExitScriptTimeOut);
    return false;
  }
  std::this_thread::sleep_for(kAwaitPoll);
  return true;
}

bool Session::RouteConditionHolds(const ScriptLine& line) {
  OrtaviaContext* context = m_app.Context();
  if (context == nullptr) return false;
  jContextLock lock(*context, &jContext::LockRoute);
  if (!lock.Held()) return false;
  const jRouter* router = jContext::RouterOf(context->CurrentChartSet());
  const bool finish = context->GetFinish(nullptr) != 0;
  const bool route = finish && router != nullptr && router->RouteShown();
  switch (line.kind) {
    case ScriptLineKind::AwaitRoute:
      return route;
    case ScriptLineKind::AwaitFinish:
      return finish;
    // The panel's own test: off while the guidance last found the car off the route it held,
    // until a fix finds the car on a route again.
    case ScriptLineKind::AwaitOffRoute: return route && context->offRoute.load() != 0;
    case ScriptLineKind::AwaitOnRoute:
      return route && router->currentStep >= 0 && context->offRoute.load() == 0;
    case ScriptLineKind::AwaitRemaining:
      // The router's own figure, written with its position on the route under this lock: the
      // context's copy is 0 after a reset until the first guidance step on the route.
      return route && router->currentStep >= 0 &&
             int64_t{router->remainingM} + router->multiMapRemainingM <=
                 static_cast<int64_t>(line.metres);
    case ScriptLineKind::AwaitMoved: {
      jGeoPoint at;
      if (context->GetGpsPosition(&at, nullptr, nullptr) == 0) return false;
      if (!(m_movedFrom.latitude < kUnsetLatitude)) {
        m_movedFrom = at;
        return false;
      }
      return FlatDistanceM(m_movedFrom, at) >= line.metres;
    }
    default:
      return false;
  }
}

bool Session::RunLine(const ScriptLine& line) {
  using platform::fw::InputStepKind;
  switch (line.kind) {
    case ScriptLineKind::Input: {
      const platform::fw::InputStep& step = line.input;
      if (step.kind == InputStepKind::TapItem || step.kind == InputStepKind::Type) {
        std::vector<platform::fw::InputStep> steps;
        std::string error;
        if (!platform::fw::ExpandScriptStep(step, steps, error)) {
          std::fprintf(stderr, "ortnav: %s\n", error.c_str());
          Stop(kExitBadScript);
          return false;
        }
        m_expanded.insert(m_expanded.begin(), steps.begin(), steps.end());
      } else if (step.kind == InputStepKind::Wait) {
        m_waitLeftMs = step.ms;
      } else if (step.kind == InputStepKind::Frame) {
        SaveFrame(step.name);
      } else if (step.kind == InputStepKind::Hold) {
        platform::fw::InjectInputStep(*m_headless, step);
        m_hold = step;
        m_waitLeftMs = std::max<uint32_t>(step.ms, 1);
      } else {
        platform::fw::InjectInputStep(*m_headless, step);
      }
      return true;
    }
    case ScriptLineKind::AwaitIdle:
    case ScriptLineKind::AwaitGpsFix:
    case ScriptLineKind::AwaitFollowing:
    case ScriptLineKind::AwaitRoute:
    case ScriptLineKind::AwaitRemaining:
    case ScriptLineKind::AwaitArrival:
    case ScriptLineKind::AwaitMoved:
    case ScriptLineKind::AwaitAnswered:
    case ScriptLineKind::AwaitFinish:
    case ScriptLineKind::AwaitFile:
    case ScriptLineKind::AwaitResumed:
    case ScriptLineKind::AwaitDownloads:
    case ScriptLineKind::AwaitSettled:
    case ScriptLineKind::AwaitOffRoute:
    case ScriptLineKind::AwaitOnRoute:
      m_await = &line;
      m_awaitHeld = false;
      m_movedFrom = jGeoPoint{kUnsetLatitude, kUnsetLatitude};
      m_awaitEnd = Clock::now() + std::chrono::milliseconds(line.ms);
      return true;
    case ScriptLineKind::AnswerMenu:
      if (!AnswerMenu({line.name, line.value})) m_menuAnswers.emplace_back(line.name, line.value);
      return true;
    case ScriptLineKind::AnswerRecord:
      if (!m_recordAnswers.empty() || !AnswerRecord({line.name, line.value})) {
        m_recordAnswers.emplace_back(line.name, line.value);
      }
      return true;
    case ScriptLineKind::AnswerMessage:
      // No box is open while the script runs: the answer waits for the next one.
      m_boxAnswers.push_back(line.button);
      return true;
    case ScriptLineKind::Close:
      Stop(kExitOk);
      return false;
  }
  return true;
}

int Session::AnswerBox(std::u16string_view text, uint32_t flags) {
  if (!m_boxAnswers.empty()) {
    const int answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return answer;
  }
  // A box that opens before the script reaches its answer takes the answer that comes next.
  if (m_scripted && m_next < m_script.size() &&
      m_script[m_next].kind == ScriptLineKind::AnswerMessage) {
    return m_script[m_next++].button;
  }
  std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(text).c_str());
  return shellbase::DefaultButtonResult(flags);
}

void Session::OnPresented() {
  m_presents.fetch_add(1);
  if (m_options.frames.empty() || m_frames >= kMaxSavedFrames) return;
  platform::fw::Frame565 frame;
  if (!m_display.ReadFrame(frame)) return;
  // A present that changed nothing on the screen is no new frame.
  if (frame.width == m_lastFrame.width && frame.height == m_lastFrame.height &&
      frame.pixels == m_lastFrame.pixels) {
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%04u", m_frames++);
  const std::string path = m_options.frames + "/" + name + ".bmp";
  if (!WriteFrameBmp(frame, path)) {
    std::fprintf(stderr, "ortnav: cannot write the frame %s\n", path.c_str());
  }
  m_lastFrame = std::move(frame);
}

void Session::SaveFrame(const std::string& name) {
  if (m_options.frames.empty()) return;
  platform::fw::Frame565 frame;
  const std::string path = m_options.frames + "/" + name + ".bmp";
  if (!m_display.ReadFrame(frame) || !WriteFrameBmp(frame, path)) {
    std::fprintf(stderr, "ortnav: cannot write the frame %s\n", path.c_str());
  }
  // Where the receiver put the car when the frame was taken, so that a run can be checked
  // against the map: "gps LAT LON COURSE" in degrees (course -1 unknown), and where the car is
  // drawn, only with a fix. The rest also without one: a feed that ends closes the port, and a
  // frame taken just after its last fix still tells what the panel said.
  std::string text;
  if (OrtaviaContext* context = m_app.Context()) {
    jGeoPoint at;
    double courseDeg = kUnsetCourse;
    const bool fix = context->GetGpsPosition(&at, &courseDeg, nullptr) != 0;
    if (fix) {
      char line[96];
      std::snprintf(line, sizeof line, "gps %.7f %.7f %.1f\n", at.latitude * kDegreesPerRadian,
                    at.longitude * kDegreesPerRadian,
                    courseDeg >= 0.0 && courseDeg < kFullCircleDeg ? courseDeg : -1.0);
      text = line;
    }
    // And what the route still had to go then, by the router's own figure: a check of the frame
    // against the map needs the two at the same moment, not at the await's.
    jContextLock lock(*context, &jContext::LockRoute);
    const jRouter* router = lock.Held() ? jContext::RouterOf(context->CurrentChartSet()) : nullptr;
    if (router != nullptr && router->RouteShown() && router->currentStep >= 0) {
      text += "remaining " +
              std::to_string(int64_t{router->remainingM} + router->multiMapRemainingM) + "\n";
      text += "next " + std::to_string(context->maneuverDistanceM.load()) + "\n";
    }
    // Where the car is drawn: ahead of the fix, on its road (set under the route's lock).
    if (fix) {
      char line[96];
      std::snprintf(line, sizeof line, "car %.7f %.7f\n",
                    context->guidancePosition.latitude * kDegreesPerRadian,
                    context->guidancePosition.longitude * kDegreesPerRadian);
      text += line;
    }
    // What the panel tells: off the route, and how many arrivals the driver was told.
    text += "offroute " + std::to_string(context->offRoute.load()) + "\n";
    if (const CMainFrame* frame = OrtaviaDoc::MainFrame()) {
      text += "arrived " + std::to_string(frame->ArrivalsTold()) + "\n";
    }
  }
  const std::string statePath = m_options.frames + "/" + name + ".txt";
  if (!platform::WriteFileAtomically(platform::Utf8ToUtf16(statePath), text)) {
    std::fprintf(stderr, "ortnav: cannot write the frame's state %s\n", statePath.c_str());
  }
}

}  // namespace

int RunOrtnav(const OrtnavOptions& options, platform::fw::Display& display,
              platform::fw::HeadlessDisplay* headless, const std::vector<ScriptLine>& script,
              const VersionCheck& versionCheck) {
  if (!options.folder.empty()) {
    // The module's own folder is a full path; a relative --folder becomes one.
    platform::SetProgramFolder(platform::AbsolutePath(platform::Utf8ToUtf16(options.folder)));
  }
  if (!options.frames.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.frames, error);
    if (error) {
      std::fprintf(stderr, "ortnav: cannot make the frames folder %s\n", options.frames.c_str());
      return kExitStartFailed;
    }
  }
  // The system's suspend and resume reach the power thread of the context the application makes;
  // without a system bus the run goes on without them.
  platform::SleepSignalWatcher sleepSignals;
  std::string noSleepSignals;
  if (!sleepSignals.Start(noSleepSignals)) {
    jErrorLogDated("%s; suspend and resume go unnoticed", noSleepSignals.c_str());
  }
  OrtaviaAppConfig config;
  config.profilePath = platform::Utf8ToUtf16(options.profile);
  if (!options.map.empty()) config.arguments.push_back(platform::Utf8ToUtf16(options.map));
  config.versionCheck = versionCheck;
  config.noticesOnStderr = headless != nullptr;
  config.watchSystem = true;
  OrtaviaApp app(display, std::move(config));
  Session session(options, display, headless, script, app);
  app.SetIdleHook([&session] { return session.Step(); });
  if (headless != nullptr) {
    shellbase::SetMessageBoxAnswerer([&session](std::u16string_view text, uint32_t flags) {
      return std::optional<int>(session.AnswerBox(text, flags));
    });
  }
  display.SetPresentListener([&session] { session.OnPresented(); });
  // A signal also reaches a loop that is waiting for nothing else.
  app.SetCallbackTimer(kLoopWaitMs, [&app] {
    if (platform::StopRequested()) app.RequestClose();
  });

  bool started = app.InitInstance();
  if (started) {
    while (!app.QuitRequested()) app.PumpOne(kLoopWaitMs);
  }
  app.ExitInstance();
  display.SetPresentListener(nullptr);
  shellbase::SetMessageBoxAnswerer(nullptr);
  return started ? session.Status() : kExitStartFailed;
}

}  // namespace shell
