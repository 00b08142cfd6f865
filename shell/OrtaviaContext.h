// The application's engine context: the GPS level plus the program's settings. Values the
// engine has a field for are applied to it; the others are kept here by name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/gps/jGPSContext.h"
#include "platform/SettingsStore.h"

namespace shell {

class OrtaviaDoc;

// The wait-cursor switch ("WaitCursor"), one flag for the program, set when the context reads
// its settings.
bool WaitCursorEnabled();
void SetWaitCursorEnabled(bool on);

class OrtaviaContext : public jGPSContext {
 public:
  // Reads the context's settings from the key (which outlives the context).
  OrtaviaContext(platform::fw::PresentTarget* display, platform::SettingsStore& settings);

  void SetDocument(OrtaviaDoc* doc) { m_doc = doc; }
  OrtaviaDoc* Document() const { return m_doc; }

  // Sets the finish; when that succeeds, stores it at once and records it among the recent
  // finishes.
  int SetFinish(const jGeoPoint& point) override;
  // The login followed by the password, low bytes, into buffer: at most length - 1 bytes and a
  // terminator inside the given length; length becomes the bytes of text written.
  int GetJamKeyText(char* buffer, int32_t& length) override;

  // A context setting by its name: the engine field that holds it, else the value kept here
  // (or its default from the table).
  int32_t Value(std::string_view name) const;
  void SetValue(std::string_view name, int32_t value);
  uint32_t TouchButtons() const { return static_cast<uint32_t>(Value("TouchButtons2")); }
  bool IsNightPalette() const { return Value("Palette") != 0; }
  int RecentFinishRecords() const { return m_recentFinishRecords; }

  // The frame entry: the pending actions, then one frame over rect for the window (dc null)
  // or a canvas's dc.
  void Paint(DeviceContext dc, const jBox& rect);

  // The values written at the whole-settings save and at close. The close writes read the
  // finish and the intermediate points with the route line's switch cleared for the moment.
  void WriteSaveSettings();
  void WriteCloseSettings();

 private:
  void ReadSettings();
  // Stand-in until the start-up work keeps the recent-finish list: counts the calls.
  void RecordRecentFinish(const jGeoPoint&) { ++m_recentFinishRecords; }

  platform::SettingsStore& m_settings;
  OrtaviaDoc* m_doc = nullptr;
  std::map<std::string, int32_t, std::less<>> m_values;
  int m_recentFinishRecords = 0;
};

}  // namespace shell
