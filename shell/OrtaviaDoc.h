// The document's settings and service state: what it reads from the Settings key when it is
// made, the whole-settings save and the close work's writes. The document owns the engine
// context and the traffic worker.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/SettingsStore.h"
#include "platform/fw/DocTemplate.h"

namespace shell {

class OrtaviaContext;
class OrtaviaTrafficWorker;

inline constexpr int kHardwareKeyCount = 17;
inline constexpr int kHardwareKey2Count = 8;
inline constexpr int kJoystickKeyCount = 5;

class OrtaviaDoc : public platform::fw::Document {
 public:
  // settings: the Settings key, which outlives the document. context may be null (no view).
  OrtaviaDoc(platform::SettingsStore& settings, OrtaviaContext* context);
  ~OrtaviaDoc() override;
  OrtaviaDoc(const OrtaviaDoc&) = delete;
  OrtaviaDoc& operator=(const OrtaviaDoc&) = delete;

  platform::SettingsStore& Settings() { return m_settings; }
  OrtaviaContext* Context() const { return m_context; }
  OrtaviaTrafficWorker& TrafficWorker() { return *m_worker; }

  // The whole-settings save: the atlas, every value written at "save", then the flush.
  bool SaveSettings();
  // The close work's writes (after the threads have stopped), ending with SaveSettings.
  bool WriteCloseSettings();

  // ---- Start-up load, close work and notifications
  // The start-up load, once, after the window exists.
  void LoadMaps();
  // The close work, once (later calls do nothing).
  void SaveOnClose();
  void PostNotification(std::u16string_view text);
  // Runs the skin menu name modally; a command it chose runs afterwards.
  void OpenNamedMenu(std::u16string_view name);
  // Connects the GPS and follows the position.
  void ConnectGps();
  bool closed = false;
  bool startMenuOpen = false;

  // ---- Service settings
  std::u16string updateServer;
  std::u16string trafficServer;
  std::u16string login;
  std::u16string password;
  uint16_t updatePort = 1961;
  uint16_t trafficPort = 1966;
  int32_t connectAttempts = 3;
  uint16_t connectWaitS = 1;
  uint16_t connectTimeoutS = 60;
  bool logConversations = true;
  bool holdConnection = false;

  // ---- Switches read with the document
  bool clearJams = true;
  int32_t useButtons = 0;
  std::array<uint32_t, kHardwareKeyCount> buttons{};
  std::array<uint32_t, kHardwareKey2Count> buttons2{};
  std::array<uint32_t, kJoystickKeyCount> joystick{};
  bool fastFind = false;
  bool warnErrorUpdate = false;
  int32_t contextMenuMode = 0;
  bool pauseGps = false;
  bool autoStartGps = false;
  bool showStartMenu = true;

  // ---- Read at the start-up load, written at close
  bool fullScreen = true;
  bool perspectiveScreen = false;
  bool buildings3D = false;
  bool sights3D = false;
  int32_t sysIcon = 0;

 private:
  void ReadDocumentSettings();
  void LoadStartupSettings();

  platform::SettingsStore& m_settings;
  OrtaviaContext* m_context;
  std::unique_ptr<OrtaviaTrafficWorker> m_worker;
};

}  // namespace shell
