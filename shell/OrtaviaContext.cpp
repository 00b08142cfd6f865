/*
 * Ties the GPS engine context to the program's settings store. The constructor reads the table's
 * integer context settings into a map by name, then applies the view, finish, intermediate points
 * and drawing switches to the engine. SetFinish stores each accepted finish at once, and the save
 * and close writes put the kept values and the engine's current fields back into the same store.
 */
#include "shell/OrtaviaContext.h"

#include "engine/core/jHelpers.h"
#include "platform/ShellServices.h"
#include "shell/OrtaviaDoc.h"
#include "shell/SettingsTable.h"

namespace shell {

namespace {
// Devices whose drawing needs the one-pixel-line switch.
bool NeedsOnePixelLines() {
  // Matches the platform's OEM text exactly against two device names; any other text leaves the
  // switch off.
  std::u16string oem = platform::OemInfoText();
  return oem == u"X500V03" || oem == u"AnyData Net";
}

// Integer halving with one added: a box from 0 to 479 gives (0 + 479 + 1) / 2 = 240.
jPoint CentrePixelOf(const jBox& view) {
  // The middle of the pixel box, rounded up on halves.
  return {(view.left + view.right + 1) / 2, (view.top + view.bottom + 1) / 2};
}
}  // namespace

OrtaviaContext::OrtaviaContext(platform::fw::PresentTarget* display,
                               platform::SettingsStore& settings)
    : jGPSContext(display), m_settings(settings) {
  ReadSettings();
}

void OrtaviaContext::ReadSettings() {
  for (const SettingSpec& spec : SettingsTable()) {
    if (spec.reader != SettingReader::Ctx || spec.type != SettingType::Int) continue;
    int32_t fallback = spec.intDefault;
    if (spec.name == "No1PixLine") fallback = NeedsOnePixelLines() ? 1 : 0;
    m_values[std::string(spec.name)] = m_settings.GetInt(spec.name, fallback);
  }
  // The stored form is converted once here; WriteSaveSettings converts it back with
  // StoredTouchButtons before writing.
  m_values["TouchButtons2"] = ReadTouchButtons(m_values["TouchButtons2"]);

  // 1. The view.
  jGeoPoint centre{StoredToAngle(Value("StartLat")), StoredToAngle(Value("StartLon"))};
  jPoint anchor = CentrePixelOf(GetViewRect());
  SetView(static_cast<double>(Value("StartScale")), &centre, &anchor);
  // 2. The finish, through the route layer (not stored again).
  if (Value("FinishLat") != 0) {
    // Calls the base class directly, so a finish just read is neither stored again nor counted as
    // a recent finish.
    jDrawContext::SetFinish({StoredToAngle(Value("FinishLat")), StoredToAngle(Value("FinishLon"))});
  }
  // 3. The intermediate points, in the order of the text.
  for (const jGeoPoint& point : DecodeStopOvers(m_settings.GetString("StopOvers", u""))) {
    AddRoutePoint(point);
  }

  // The values the drawing level holds itself.
  showJams = Value("ShowJams");
  showScale = static_cast<uint8_t>(Value("ShowScale"));
  textScale = Value("TextLarge") != 0 ? 1.3 : 1.0;
  clockFlag = Value("ShowDateTime") != 0 ? 1 : 0;
  SetRerouteDistance(Value("RerouteDist"));
  SetNightMode(Value("Palette") != 0);
}

// Looks in the kept map first, then in the table's default, and gives 0 for a name the table
// lacks.
int32_t OrtaviaContext::Value(std::string_view name) const {
  auto found = m_values.find(name);
  if (found != m_values.end()) return found->second;
  const SettingSpec* spec = FindSetting(name);
  return spec ? spec->intDefault : 0;
}

void OrtaviaContext::SetValue(std::string_view name, int32_t value) {
  m_values[std::string(name)] = value;
}

int OrtaviaContext::SetFinish(const jGeoPoint& point) {
  int result = jDrawContext::SetFinish(point);
  // A zero result means the engine refused the point; nothing is stored or counted.
  if (result == 0) return result;
  jGeoPoint finish;
  // The finish the engine now holds is read back rather than the requested point, and an unset one
  // is stored as 0.
  if (GetFinish(&finish) != 0) {
    m_settings.SetInt("FinishLat", AngleToStored(finish.latitude));
    m_settings.SetInt("FinishLon", AngleToStored(finish.longitude));
  } else {
    m_settings.SetInt("FinishLat", 0);
    m_settings.SetInt("FinishLon", 0);
  }
  RecordRecentFinish(point);
  return result;
}

int OrtaviaContext::GetJamKeyText(char* buffer, int32_t& length) {
  const int32_t capacity = length;
  length = 0;
  if (buffer == nullptr || capacity <= 0) return 1;
  std::u16string text;
  if (m_doc) text = m_doc->login + m_doc->password;
  int32_t n = 0;
  for (char16_t c : text) {
    // One byte is kept for the terminator: with length 4 and text abcdef, abc is written and
    // length becomes 3; each character keeps only its low eight bits.
    if (n >= capacity - 1) break;
    buffer[n++] = static_cast<char>(c & 0xFF);
  }
  buffer[n] = 0;
  length = n;
  return 1;
}

void OrtaviaContext::WriteSaveSettings() {
  for (const SettingSpec& spec : SettingsTable()) {
    if (spec.reader != SettingReader::Ctx || spec.type != SettingType::Int) continue;
    if (!(spec.writes & kWriteSave)) continue;
    int32_t value = Value(spec.name);
    if (spec.name == "TouchButtons2") value = StoredTouchButtons(value);
    // These names take the drawing level's fields, which can differ from the kept values read at
    // the start.
    if (spec.name == "ShowJams") value = showJams;
    if (spec.name == "ShowScale") value = showScale;
    if (spec.name == "TextLarge") value = textScale > 1.0 ? 1 : 0;
    if (spec.name == "ShowDateTime") value = clockFlag != 0 ? 1 : 0;
    m_settings.SetInt(spec.name, value);
  }
}

void OrtaviaContext::WriteCloseSettings() {
  // 1. The view's centre and scale.
  jPoint middle = CentrePixelOf(GetViewRect());
  double lat = 0.0, lon = 0.0;
  // When the middle pixel maps to no geographic point, the previously stored centre stays.
  if (ScreenToGeo(middle.x, middle.y, lat, lon)) {
    m_settings.SetInt("StartLat", AngleToStored(lat));
    m_settings.SetInt("StartLon", AngleToStored(lon));
  }
  m_settings.SetInt("StartScale", RoundToInt(Scale()));
  // 2. The context's close values.
  SetValue("Palette", night != 0 ? 1 : 0);
  for (std::string_view name : {"JamsApplyed", "Palette", "AutoZoom", "DefState3D"}) {
    m_settings.SetInt(name, Value(name));
  }
  // 3. The finish (an unset one as 0).
  jGeoPoint finish;
  if (GetFinish(&finish) != 0) {
    m_settings.SetInt("FinishLat", AngleToStored(finish.latitude));
    m_settings.SetInt("FinishLon", AngleToStored(finish.longitude));
  } else {
    m_settings.SetInt("FinishLat", 0);
    m_settings.SetInt("FinishLon", 0);
  }
  // 4. The intermediate points.
  std::span<const jGeoPoint> points;
  if (viaPoints != nullptr && viaPointCount > 0) {
    points = std::span<const jGeoPoint>(viaPoints, static_cast<size_t>(viaPointCount));
  }
  m_settings.SetString("StopOvers", EncodeStopOvers(points));
}

}  // namespace shell
