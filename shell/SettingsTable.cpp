/*
 * Defines the table of persistent settings and the text formats that several of them share.
 * FindSetting scans the table by name without regard to ASCII case, and ReadIntSetting and
 * ReadStringSetting use it to supply the default for a key the store lacks. Angles are stored as
 * scaled integers, the StopOvers value as a sequence of integer pairs and key lists as hexadecimal
 * codes. Each decoder reads as much as it can and stops at the first malformed group instead of
 * failing outright.
 */
#include "shell/SettingsTable.h"

#include <cmath>
#include <limits>

#include "engine/core/jHelpers.h"
#include "engine/core/text/jTextNumbers.h"
#include "platform/Text.h"
#include "traffic/CheckUpdates.h"
#include "traffic/reports/ReportMessages.h"

namespace shell {

namespace {
using R = SettingReader;
// One-letter aliases that keep each table row short; they are used only inside kTable.
constexpr SettingType I = SettingType::Int;
constexpr SettingType S = SettingType::Str;

// Values marked true take the context's own value as their default (the number given here
// stands for contexts that keep no field for them).
const SettingSpec kTable[] = {
    {"MemorySize", I, 0, u"", R::Start, kWriteNever},
    {"MemoryDir", S, 0, u"", R::Start, kWriteNever},
    {"MemoryLimit", I, 512, u"", R::Start, kWriteNever},
    {"Language", I, 0x7FFFFFFF, u"", R::Start, kWriteNamed},
    {"No1PixLine", I, 0, u"", R::Ctx, kWriteNever},
    {"StartLat", I, 104719755, u"", R::Ctx, kWriteClose},
    {"StartLon", I, 52941653, u"", R::Ctx, kWriteClose},
    {"StartScale", I, 1000000, u"", R::Ctx, kWriteClose},
    {"Orienter", I, 1, u"", R::Ctx, kWriteSave, true},
    {"Restart", I, 0, u"", R::Ctx, kWriteSave, true},
    {"RerouteDist", I, 1, u"", R::Ctx, kWriteSave, true},
    {"ShowScale", I, 1, u"", R::Ctx, kWriteSave, true},
    {"WaitCursor", I, 0, u"", R::Ctx, kWriteNever},
    {"WarnNewRoute", I, 1, u"", R::Ctx, kWriteSave, true},
    {"WarnTime", I, 3, u"", R::Ctx, kWriteSave, true},
    {"COMbaud", I, 3, u"", R::Ctx, kWriteSave, true},
    {"COMport", I, 0, u"", R::Ctx, kWriteSave},
    {"TouchButtons2", I, kDefaultTouchButtons, u"", R::Ctx, kWriteSave},
    {"Palette", I, 0, u"", R::Ctx, kWriteClose},
    {"NextTurnMode", I, 0, u"", R::Ctx, kWriteSave},
    {"Cross2UTurn", I, -1, u"", R::Ctx, kWriteNever},
    {"Cross2Forward", I, -1, u"", R::Ctx, kWriteNever},
    {"Cross2Right", I, -1, u"", R::Ctx, kWriteNever},
    {"Cross2Left", I, -1, u"", R::Ctx, kWriteNever},
    {"NavPanStyle", I, 1, u"", R::Ctx, kWriteSave, true},
    {"FinishLat", I, 0, u"", R::Ctx, kWriteClose | kWriteNamed},
    {"FinishLon", I, 0, u"", R::Ctx, kWriteClose | kWriteNamed},
    {"StopOvers", S, 0, u"", R::Ctx, kWriteClose},
    {"TextHoriz", I, 0, u"", R::Ctx, kWriteSave},
    {"TextLarge", I, 1, u"", R::Ctx, kWriteSave},
    {"RouteMode", I, 0, u"", R::Ctx, kWriteSave},
    {"AutoZoom", I, 1, u"", R::Ctx, kWriteClose, true},
    {"AutoZoomScale", I, 4, u"", R::Ctx, kWriteSave, true},
    {"ShowSpeed", I, 1, u"", R::Ctx, kWriteSave, true},
    {"UseBth", I, 0, u"", R::Ctx, kWriteSave, true},
    {"UseLimitsUpd", I, 0, u"", R::Ctx, kWriteSave, true},
    {"MapperDir", S, 0, u"", R::Ctx, kWriteNever},
    {"ShowJams", I, 3, u"", R::Ctx, kWriteSave},
    {"CameraElevation", I, 800, u"", R::Ctx, kWriteSave, true},
    {"JamsApplyed", I, 0, u"", R::Ctx, kWriteSave | kWriteClose, true},
    {"ApproachDist", I, 0, u"", R::Ctx, kWriteSave},
    {"SpeedLimit", I, 0, u"", R::Ctx, kWriteSave},
    {"WarnPOI", I, 0, u"", R::Ctx, kWriteSave},
    {"ShowDateTime", I, 0, u"", R::Ctx, kWriteSave},
    {"SmoothDrag", I, 0, u"", R::Ctx, kWriteSave},
    {"MappedMemory", I, 0, u"", R::Ctx, kWriteSave},
    {"DefState3D", I, 2, u"", R::Ctx, kWriteClose},
    {"ClearJams", I, 1, u"", R::Doc, kWriteNever},
    {"UpdServer", S, 0, kDefaultServiceHost, R::Doc, kWriteNever},
    {"UpdLogin", S, 0, u"", R::Doc, kWriteNever},
    {"UpdLog", I, 1, u"", R::Doc, kWriteNever},
    {"UpdPort", I, traffic::kDefaultUpdatePort, u"", R::Doc, kWriteNever},
    {"TrafficServer", S, 0, kDefaultServiceHost, R::Doc, kWriteNever},
    {"TrafficPort", I, kDefaultReportPort, u"", R::Doc, kWriteNever},
    {"UseButtons", I, 0, u"", R::Doc, kWriteSave},
    {"Buttons", S, 0, u"C1 C2 C3 C4", R::Doc, kWriteSave},
    {"Buttons2", S, 0, u"", R::Doc, kWriteSave},
    {"Joystick", S, 0, u"D 25 26 27 28", R::Doc, kWriteSave},
    {"ConnectAttemptNum", I, 3, u"", R::Doc, kWriteNever},
    {"ConnectAttemptWait", I, 1, u"", R::Doc, kWriteNever},
    {"ConnectTimeout", I, 60, u"", R::Doc, kWriteNever},
    {"qwertyKBD", I, 1, u"", R::Doc, kWriteSave},
    {"FastFind", I, 0, u"", R::Doc, kWriteSave},
    {"WarnErrUpd", I, 0, u"", R::Doc, kWriteSave},
    {"ModeCM", I, 0, u"", R::Doc, kWriteClose},
    {"PauseGPS", I, 0, u"", R::Doc, kWriteSave},
    {"AutoStartGPS", I, 0, u"", R::Doc, kWriteSave},
    {"ShowStartMenu", I, 1, u"", R::Doc, kWriteSave},
    {"FullScreen", I, 1, u"", R::Load, kWriteClose},
    {"Screen", I, 0, u"", R::Load, kWriteClose},
    {"State3D", I, 0, u"", R::Load, kWriteClose},
    {"RecentFile", S, 0, u"", R::Other, kWriteClose},
    {"SysIcon", I, 0, u"", R::Other, kWriteSave},
    {"SysIconSign", S, 0, u"", R::Other, kWriteNamed},
    {"KeyScanEnabled", S, 0, u"", R::Other, kWriteNamed},
    {"KeyScanDisabled", S, 0, u"", R::Other, kWriteNamed},
    {"UpdLoginKey", S, 0, u"tobqexmrawiz", R::Doc, kWriteNever},
};

// One "%d": blanks, a sign, digits; false (position unchanged) without digits or out of range.
bool ReadDecimal(std::u16string_view text, size_t& at, int32_t& value) {
  // The position is worked on in a copy, so a failed read leaves the caller's position where it
  // was.
  size_t i = at;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // A '+' is consumed but leaves the value positive, so "+7" and "7" both read as 7.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t number = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    number = number * 10 + (text[i++] - u'0');
    // This check stops a long run of digits from overflowing the 64-bit accumulator; the exact
    // 32-bit range is checked after the sign is applied.
    if (number > int64_t{1} << 32) return false;
    ++digits;
  }
  if (digits == 0) return false;
  if (negative) number = -number;
  // The range check comes after negation, so "-2147483648" is accepted while "2147483648" fails.
  if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  value = static_cast<int32_t>(number);
  at = i;
  return true;
}

// Returns -1 for a character that is not a hexadecimal digit, and DecodeKeyList treats that as the
// end of a code.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
}  // namespace

// The span covers the whole table in declaration order.
std::span<const SettingSpec> SettingsTable() { return kTable; }

// The search is linear, so the first row whose name matches wins.
const SettingSpec* FindSetting(std::string_view name) {
  for (const auto& spec : kTable) {
    if (platform::EqualsNoCaseAscii(spec.name, name)) return &spec;
  }
  return nullptr;
}

int32_t ReadIntSetting(const platform::SettingsStore& store, std::string_view name) {
  const SettingSpec* spec = FindSetting(name);
  // For a name the table does not hold, the fallback default is 0.
  return store.GetInt(name, spec ? spec->intDefault : 0);
}

std::u16string ReadStringSetting(const platform::SettingsStore& store, std::string_view name) {
  const SettingSpec* spec = FindSetting(name);
  return store.GetString(name, spec ? spec->strDefault : u"");
}

// The value is scaled by 10^8 and rounded, so 0.5 rad is stored as 50000000. The 32-bit range
// reaches about ±21.47 rad, which is well beyond ±π.
int32_t AngleToStored(double radians) { return RoundToInt(radians * 1e8); }
double StoredToAngle(int32_t stored) { return stored * 1e-8; }

std::u16string EncodeStopOvers(std::span<const jGeoPoint> points) {
  std::string text;
  // 32 bytes is enough for a group: two 11-character integers, a blank, a bar and the terminator
  // add up to 25.
  char group[32];
  for (const auto& point : points) {
    std::snprintf(group, sizeof group, "%d %d|", AngleToStored(point.latitude),
                  AngleToStored(point.longitude));
    text += group;
  }
  return platform::Utf8ToUtf16(text);
}

std::vector<jGeoPoint> DecodeStopOvers(std::u16string_view text) {
  std::vector<jGeoPoint> points;
  size_t at = 0;
  for (;;) {
    int32_t lat = 0, lon = 0;
    // If either number of a pair is missing, decoding stops and only the complete pairs read so
    // far are returned.
    if (!ReadDecimal(text, at, lat) || !ReadDecimal(text, at, lon)) break;
    points.push_back({StoredToAngle(lat), StoredToAngle(lon)});
    // Any text between the second number and the next '|' is skipped. For "100 200|300 400|" two
    // points are read, and the third attempt finds no digits and ends the loop.
    size_t bar = text.find(u'|', at);
    if (bar == std::u16string_view::npos) break;
    at = bar + 1;
  }
  return points;
}

std::u16string EncodeKeyList(std::span<const uint32_t> codes) {
  std::string text;
  char code[16];
  for (size_t i = 0; i < codes.size(); ++i) {
    // The first code has no leading blank, so {0x1B, 0x70} is encoded as "1B 70".
    std::snprintf(code, sizeof code, i == 0 ? "%X" : " %X", codes[i]);
    text += code;
  }
  return platform::Utf8ToUtf16(text);
}

void DecodeKeyList(std::u16string_view text, std::span<uint32_t> codes) {
  // Slots are zeroed first, so those the text never reaches keep 0 after an early break.
  for (auto& code : codes) code = 0;
  size_t at = 0;
  for (auto& code : codes) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    uint32_t value = 0;
    size_t digits = 0;
    // At most 8 digits are read per code, which keeps the value within 32 bits.
    while (at < text.size() && HexDigit(text[at]) >= 0 && digits < 8) {
      value = value * 16 + static_cast<uint32_t>(HexDigit(text[at++]));
      ++digits;
    }
    // A character that is neither a blank nor a hex digit ends decoding, and the remaining slots
    // keep the 0 set above.
    if (digits == 0) break;
    code = value;
  }
}

int32_t ReadTouchButtons(int32_t stored) {
  // A stored 2 becomes 0x0C | 0x80 = 0x8C, while any other stored value keeps its bits and gains
  // 0x80; for example, 5 becomes 0x85.
  return (stored == kDefaultTouchButtons ? 0x0C : stored) | 0x80;
}

}  // namespace shell
