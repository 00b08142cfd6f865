// The one table of the program's persistent options (the "Settings" key): type, default, the
// object that reads it and when it is written; and the text encodings several values share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "platform/files/SettingsStore.h"

namespace shell {

enum class SettingType : uint8_t { Int, Str };
// Who reads the value, and when: application start, document, context, start-up load, or a
// later screen (view, frame, key page).
enum class SettingReader : uint8_t { Start, Doc, Ctx, Load, Other };
// Write moments, a bit set.
inline constexpr uint8_t kWriteNever = 0;
inline constexpr uint8_t kWriteSave = 1;   // the whole-settings save
inline constexpr uint8_t kWriteClose = 2;  // the close work
inline constexpr uint8_t kWriteNamed = 4;  // a single change where it happens

struct SettingSpec {
  std::string_view name;
  SettingType type = SettingType::Int;
  int32_t intDefault = 0;
  std::u16string_view strDefault;
  SettingReader reader = SettingReader::Ctx;
  uint8_t writes = kWriteNever;
  // The default is the context's own (built-in) value rather than intDefault.
  bool ctxDefault = false;
};

std::span<const SettingSpec> SettingsTable();
// Null for a name the table does not hold (names compare without regard to ASCII case).
const SettingSpec* FindSetting(std::string_view name);

// A value of the key, or the table's default for it when it is not stored.
int32_t ReadIntSetting(const platform::SettingsStore& store, std::string_view name);
std::u16string ReadStringSetting(const platform::SettingsStore& store, std::string_view name);

// Default host of the map-update and jam servers.
inline constexpr std::u16string_view kDefaultServiceHost = u"localhost";
inline constexpr int32_t kDefaultTouchButtons = 2;
inline constexpr int32_t kTouchButtonsSavedMask = 0x138D;

// Angles: radians x 10^8 in a signed 32-bit integer.
int32_t AngleToStored(double radians);
double StoredToAngle(int32_t stored);

// "StopOvers": "%d %d|" per point, latitude first. Reading takes two integers, then goes past
// the next "|"; a group without two integers ends the list, and so does a missing "|".
std::u16string EncodeStopOvers(std::span<const jGeoPoint> points);
std::vector<jGeoPoint> DecodeStopOvers(std::u16string_view text);

// Key lists: "%X" codes separated by one blank. Reading fills codes in order; codes the text
// lacks stay 0.
std::u16string EncodeKeyList(std::span<const uint32_t> codes);
void DecodeKeyList(std::u16string_view text, std::span<uint32_t> codes);

// "TouchButtons2": a stored 2 (the old default) is zoom and GPS buttons; bit 7 is always set.
int32_t ReadTouchButtons(int32_t stored);
inline int32_t StoredTouchButtons(int32_t buttons) { return buttons & kTouchButtonsSavedMask; }

// Choice lists of the settings menu.
inline constexpr int32_t kBaudRates[] = {1200, 2400, 4800, 9600, 14400, 38400, 57600, 115200};
inline constexpr int32_t kRerouteDistancesM[] = {30, 50, 100, 200, 300, 400, 500};

}  // namespace shell
