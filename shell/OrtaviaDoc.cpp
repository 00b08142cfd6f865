/*
 * Holds the document's connection, key-list and GPS switches read from the settings store, and
 * links itself to the engine context. The constructor links the context, then reads the document's
 * settings and the start-up settings. SaveSettings writes the context's atlas and values, then the
 * document's fields, and flushes. WriteCloseSettings writes the close-only values first and ends
 * with that same save, so a single flush carries both.
 */
#include "shell/OrtaviaDoc.h"

#include "engine/map/jAtlas.h"
#include "shell/LoginScramble.h"
#include "shell/base/DeviceDependent.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaTrafficWorker.h"
#include "shell/SettingsTable.h"

namespace shell {

namespace {
uint16_t Port(int32_t value, uint16_t fallback) {
  // Only 1 to 65535 is taken; 0, negatives or 70000 give the fallback, so an UpdPort of 70000
  // reads as 1961.
  return value > 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : fallback;
}
}  // namespace

OrtaviaDoc::OrtaviaDoc(platform::SettingsStore& settings, OrtaviaContext* context)
    : m_settings(settings), m_context(context), m_worker(std::make_unique<OrtaviaTrafficWorker>(this)) {
  if (m_context) {
    m_context->SetDocument(this);
    // The jam switch starts on; the jam refresh settings turn it off.
    m_context->reportInterval.store(1);
  }
  ReadDocumentSettings();
  LoadStartupSettings();
}

OrtaviaDoc::~OrtaviaDoc() {
  // The worker was given this document, so it is stopped before the context's link back is
  // cleared.
  m_worker->Stop();
  if (m_context) m_context->SetDocument(nullptr);
}

void OrtaviaDoc::ReadDocumentSettings() {
  const auto& s = m_settings;
  clearJams = ReadIntSetting(s, "ClearJams") != 0;
  updateServer = ReadStringSetting(s, "UpdServer");
  trafficServer = ReadStringSetting(s, "TrafficServer");
  login = ReadStringSetting(s, "UpdLogin");
  // The password is rebuilt from the login and the UpdLoginKey text rather than read as a setting
  // of its own.
  password = UnscrambleLogin(login, ReadStringSetting(s, "UpdLoginKey"));
  logConversations = ReadIntSetting(s, "UpdLog") != 0;
  updatePort = Port(ReadIntSetting(s, "UpdPort"), 1961);
  trafficPort = Port(ReadIntSetting(s, "TrafficPort"), 1966);
  useButtons = ReadIntSetting(s, "UseButtons");
  DecodeKeyList(ReadStringSetting(s, "Buttons"), buttons);
  DecodeKeyList(ReadStringSetting(s, "Buttons2"), buttons2);
  DecodeKeyList(ReadStringSetting(s, "Joystick"), joystick);
  connectAttempts = ReadIntSetting(s, "ConnectAttemptNum");
  connectWaitS = static_cast<uint16_t>(ReadIntSetting(s, "ConnectAttemptWait"));
  connectTimeoutS = static_cast<uint16_t>(ReadIntSetting(s, "ConnectTimeout"));
  // The keyboard choice is the screens' one global flag, not a document member.
  const bool qwerty = ReadIntSetting(s, "qwertyKBD") != 0;
  shellbase::SetQwertyKeyboard(qwerty);
  // Fast find is forced off while the QWERTY keyboard is chosen, whatever FastFind holds.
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
  // Bit 0 of State3D holds buildings and bit 1 holds sights: 3 turns both on and 2 turns on only
  // sights; WriteCloseSettings packs them the same way.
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
  // Returns whether the store's Flush succeeded.
  return s.Flush();
}

bool OrtaviaDoc::WriteCloseSettings() {
  if (m_context) m_context->WriteCloseSettings();
  auto& s = m_settings;
  s.SetInt("FullScreen", fullScreen ? 1 : 0);
  s.SetInt("Screen", perspectiveScreen ? 1 : 0);
  s.SetInt("State3D", (buildings3D ? 1 : 0) | (sights3D ? 2 : 0));
  s.SetInt("ModeCM", contextMenuMode);
  // The close values are set before the whole save, so its single Flush writes them too.
  return SaveSettings();
}

}  // namespace shell
