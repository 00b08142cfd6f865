#include "shell/doc/OrtaviaDoc.h"

#include <atomic>

#include "engine/map/jAtlas.h"
#include "platform/ShellServices.h"
#include "shell/frame/CNotificationWnd.h"
#include "shell/commands/CommandSet.h"
#include "traffic/LoginScramble.h"
#include "host/DeviceDependent.h"
#include "host/StartupStatus.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "shell/SettingsTable.h"

namespace shell {

namespace {
uint16_t Port(int32_t value, uint16_t fallback) {
  return value > 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : fallback;
}

// The platform's major version from which on the system is not old.
constexpr int kNewSystemMajor = 5;

std::atomic<OrtaviaDoc*> g_document{nullptr};

// The first number of the platform's version text ("Linux 6.1.0" gives 6); 0 without one.
int MajorVersion(const std::u16string& text) {
  int major = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] < u'0' || text[i] > u'9')) ++i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && major < 100000; ++i) {
    major = major * 10 + (text[i] - u'0');
  }
  return major;
}
}  // namespace

OrtaviaDoc* GetDocument() { return g_document.load(); }

jGPSContext* GetContext() {
  OrtaviaDoc* doc = g_document.load();
  return doc != nullptr ? doc->GetContext() : nullptr;
}

OrtaviaDoc::OrtaviaDoc(platform::SettingsStore& settings, OrtaviaContext* context)
    : m_settings(settings), m_context(context), m_worker(std::make_unique<OrtaviaTrafficWorker>(this)) {
  // 1. The context comes made; the document becomes the one the shell knows.
  ShowStatus(u"@status_loading_document");
  if (m_context) m_context->SetDocument(this);
  g_document.store(this);
  shellbase::SetShellHost(this);
  // 2-4. The settings; the hold-connection and jam switches start on (the settings menu turns
  // them off), and so does the confirmation switch.
  ReadDocumentSettings();
  // Keys wanted are taken at once, before any window asks.
  OpenGameInput();
  LoadStartupSettings();
  holdConnection = true;
  m_worker->holdConnection = true;
  if (m_context) {
    m_context->reportInterval.store(1);
    m_context->confirmation = 1;
  }
  // 5. The platform's version.
  oldSystem = MajorVersion(platform::OsVersionText()) < kNewSystemMajor;
  // 6. The traffic worker.
  m_worker->Start();
  RegisterDocumentCommands(*this);
  ShowStatus(u"@status_loading_graphics");
}

OrtaviaDoc::~OrtaviaDoc() {
  // The close work stops and joins every thread the document started.
  SaveOnClose();
  if (m_context) m_context->SetDocument(nullptr);
  OrtaviaDoc* self = this;
  if (g_document.compare_exchange_strong(self, nullptr)) shellbase::SetShellHost(nullptr);
}

void OrtaviaDoc::ShowStatus(std::u16string_view key) {
  ShowStartupStatus(shellbase::UiText(key));
}

std::function<void(std::u16string_view)>& OrtaviaDoc::StatusLine() {
  static std::function<void(std::u16string_view)> line;
  return line;
}

void OrtaviaDoc::ShowStartupStatus(std::u16string_view text) {
  if (text.empty()) return;
  if (StatusLine()) {
    StatusLine()(text);
  } else {
    shellbase::ShowStartupStatus(text);
  }
}

jGPSContext* OrtaviaDoc::GetContext() { return m_context; }

bool OrtaviaDoc::IsNightPalette() { return m_context != nullptr && m_context->IsNight(); }

void OrtaviaDoc::InvalidateMap(bool full) {
  if (m_context != nullptr) m_context->Invalidate(full ? 1 : 0);
}

void OrtaviaDoc::OpenGameInput() {
  if (useButtons == 1 && platform::HoldGameKeys(true)) useButtons = 2;
}

void OrtaviaDoc::CloseGameInput() {
  if (useButtons == 2 && platform::HoldGameKeys(false)) useButtons = 1;
}

void OrtaviaDoc::SetGameInputWanted(bool wanted) {
  if (!wanted) {
    if (useButtons == 2) platform::HoldGameKeys(false);
    useButtons = 0;
    return;
  }
  if (useButtons == 0) useButtons = 1;
  OpenGameInput();
}

void OrtaviaDoc::ReadDocumentSettings() {
  const auto& s = m_settings;
  clearJams = ReadIntSetting(s, "ClearJams") != 0;
  updateServer = ReadStringSetting(s, "UpdServer");
  trafficServer = ReadStringSetting(s, "TrafficServer");
  login = ReadStringSetting(s, "UpdLogin");
  password = traffic::UnscrambleLogin(login, ReadStringSetting(s, "UpdLoginKey"));
  logConversations = ReadIntSetting(s, "UpdLog") != 0;
  updatePort = Port(ReadIntSetting(s, "UpdPort"), traffic::kDefaultUpdatePort);
  trafficPort = Port(ReadIntSetting(s, "TrafficPort"), kDefaultReportPort);
  // The stored switch says only whether the keys are wanted; whether they are held now is this
  // run's business (1 wanted, not yet held).
  useButtons = ReadIntSetting(s, "UseButtons") != 0 ? 1 : 0;
  DecodeKeyList(ReadStringSetting(s, "Buttons"), buttons);
  DecodeKeyList(ReadStringSetting(s, "Buttons2"), buttons2);
  DecodeKeyList(ReadStringSetting(s, "Joystick"), joystick);
  connectAttempts = ReadIntSetting(s, "ConnectAttemptNum");
  connectWaitS = static_cast<uint16_t>(ReadIntSetting(s, "ConnectAttemptWait"));
  connectTimeoutS = static_cast<uint16_t>(ReadIntSetting(s, "ConnectTimeout"));
  // The keyboard choice is the screens' one global flag, not a document member.
  const bool qwerty = ReadIntSetting(s, "qwertyKBD") != 0;
  shellbase::SetQwertyKeyboard(qwerty);
  fastFind = !qwerty && ReadIntSetting(s, "FastFind") != 0;
  warnErrorUpdate = ReadIntSetting(s, "WarnErrUpd") != 0;
  contextMenuMode = ReadIntSetting(s, "ModeCM");
  pauseGps = ReadIntSetting(s, "PauseGPS") != 0;
  autoStartGps = ReadIntSetting(s, "AutoStartGPS") != 0;
  showStartMenu = ReadIntSetting(s, "ShowStartMenu") != 0;
  sysIcon = ReadIntSetting(s, "SysIcon");
}

void OrtaviaDoc::LoadStartupSettings() {
  fullScreen = ReadIntSetting(m_settings, "FullScreen") != 0;
  perspectiveScreen = ReadIntSetting(m_settings, "Screen") != 0;
  int32_t state = ReadIntSetting(m_settings, "State3D");
  buildings3D = (state & 1) != 0;
  sights3D = (state & 2) != 0;
}

bool OrtaviaDoc::SaveSettings() {
  if (m_context) {
    WriteAtlas(*m_context, false);
    m_context->WriteSaveSettings();
  }
  auto& s = m_settings;
  // Held (2) or only wanted (1), the switch is on.
  s.SetInt("UseButtons", useButtons != 0 ? 1 : 0);
  s.SetString("Buttons", EncodeKeyList(buttons));
  s.SetString("Buttons2", EncodeKeyList(buttons2));
  s.SetString("Joystick", EncodeKeyList(joystick));
  s.SetInt("qwertyKBD", shellbase::IsQwertyKeyboard() ? 1 : 0);
  s.SetInt("FastFind", fastFind ? 1 : 0);
  s.SetInt("WarnErrUpd", warnErrorUpdate ? 1 : 0);
  s.SetInt("PauseGPS", pauseGps ? 1 : 0);
  s.SetInt("AutoStartGPS", autoStartGps ? 1 : 0);
  s.SetInt("ShowStartMenu", showStartMenu ? 1 : 0);
  s.SetInt("SysIcon", sysIcon);
  if (s.Flush()) return true;
  TellSettingsNotSaved();
  return false;
}

bool OrtaviaDoc::WriteCloseSettings() {
  if (m_context) m_context->WriteCloseSettings();
  auto& s = m_settings;
  s.SetInt("FullScreen", fullScreen ? 1 : 0);
  s.SetInt("Screen", perspectiveScreen ? 1 : 0);
  s.SetInt("State3D", (buildings3D ? 1 : 0) | (sights3D ? 2 : 0));
  s.SetInt("ModeCM", contextMenuMode);
  return SaveSettings();
}

}  // namespace shell
