#include "shell/OrtaviaDoc.h"

#include "engine/map/jAtlas.h"
#include "shell/LoginScramble.h"
#include "shell/base/DeviceDependent.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaTrafficWorker.h"
#include "shell/SettingsTable.h"

namespace shell {

namespace {
std::u16string StringSetting(const platform::SettingsStore& store, std::string_view name) {
  const SettingSpec* spec = FindSetting(name);
  return store.GetString(name, spec ? spec->strDefault : u"");
}
int32_t IntSetting(const platform::SettingsStore& store, std::string_view name) {
  const SettingSpec* spec = FindSetting(name);
  return store.GetInt(name, spec ? spec->intDefault : 0);
}
uint16_t Port(int32_t value, uint16_t fallback) {
  return value > 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : fallback;
}
}  // namespace

OrtaviaDoc::OrtaviaDoc(platform::SettingsStore& settings, OrtaviaContext* context)
    : m_settings(settings), m_context(context), m_worker(std::make_unique<OrtaviaTrafficWorker>(this)) {
  if (m_context) m_context->SetDocument(this);
  ReadDocumentSettings();
  LoadStartupSettings();
}

OrtaviaDoc::~OrtaviaDoc() {
  m_worker->Stop();
  if (m_context) m_context->SetDocument(nullptr);
}

void OrtaviaDoc::ReadDocumentSettings() {
  const auto& s = m_settings;
  clearJams = IntSetting(s, "ClearJams") != 0;
  updateServer = StringSetting(s, "UpdServer");
  trafficServer = StringSetting(s, "TrafficServer");
  login = StringSetting(s, "UpdLogin");
  password = UnscrambleLogin(login, StringSetting(s, "UpdLoginKey"));
  logConversations = IntSetting(s, "UpdLog") != 0;
  updatePort = Port(IntSetting(s, "UpdPort"), 1961);
  trafficPort = Port(IntSetting(s, "TrafficPort"), 1966);
  useButtons = IntSetting(s, "UseButtons");
  DecodeKeyList(StringSetting(s, "Buttons"), buttons);
  DecodeKeyList(StringSetting(s, "Buttons2"), buttons2);
  DecodeKeyList(StringSetting(s, "Joystick"), joystick);
  connectAttempts = IntSetting(s, "ConnectAttemptNum");
  connectWaitS = static_cast<uint16_t>(IntSetting(s, "ConnectAttemptWait"));
  connectTimeoutS = static_cast<uint16_t>(IntSetting(s, "ConnectTimeout"));
  // The keyboard choice is the screens' one global flag, not a document member.
  const bool qwerty = IntSetting(s, "qwertyKBD") != 0;
  shellbase::SetQwertyKeyboard(qwerty);
  fastFind = !qwerty && IntSetting(s, "FastFind") != 0;
  warnErrorUpdate = IntSetting(s, "WarnErrUpd") != 0;
  contextMenuMode = IntSetting(s, "ModeCM");
  pauseGps = IntSetting(s, "PauseGPS") != 0;
  autoStartGps = IntSetting(s, "AutoStartGPS") != 0;
  showStartMenu = IntSetting(s, "ShowStartMenu") != 0;
  sysIcon = IntSetting(s, "SysIcon");
}

void OrtaviaDoc::LoadStartupSettings() {
  fullScreen = IntSetting(m_settings, "FullScreen") != 0;
  perspectiveScreen = IntSetting(m_settings, "Screen") != 0;
  int32_t state = IntSetting(m_settings, "State3D");
  buildings3D = (state & 1) != 0;
  sights3D = (state & 2) != 0;
}

bool OrtaviaDoc::SaveSettings() {
  if (m_context) {
    WriteAtlas(*m_context, false);
    m_context->WriteSaveSettings();
  }
  auto& s = m_settings;
  s.SetInt("UseButtons", useButtons);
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
  return s.Flush();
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
