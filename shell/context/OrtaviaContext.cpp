/*
 * Builds the application's engine context from the settings store and writes its settings back.
 * The constructor's ReadSettings walks the table's integer settings read by the context and reads
 * each from the store with a fallback. Each value goes either into an engine field, through a
 * kFieldBindings getter and setter pair, or by name into m_values; the view, finish, stop-overs
 * and turn settings are then restored. Value and SetValue use the same routing. SetFinish stores a
 * new finish at once, while WriteSaveSettings and WriteCloseSettings write the rest back at save
 * and close.
 */
#include "shell/context/OrtaviaContext.h"

#include <atomic>
#include <iterator>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "platform/ShellServices.h"
#include "host/DeviceDependent.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/SettingsTable.h"

namespace shell {

namespace {
// Devices whose drawing needs the one-pixel-line switch.
bool NeedsOnePixelLines() {
  // An exact match on the device's OEM text against two names; any other text, including an empty
  // one, gives false.
  std::u16string oem = platform::OemInfoText();
  return oem == u"X500V03" || oem == u"AnyData Net";
}

// Example: left 0 and right 239 give x = (0 + 239 + 1) / 2 = 120.
jPoint CentrePixelOf(const jBox& view) {
  // The middle of the pixel box, rounded up on halves.
  return {(view.left + view.right + 1) / 2, (view.top + view.bottom + 1) / 2};
}

// Keeps only the low 8 bits: 300 becomes 44.
uint8_t Byte(int32_t value) { return static_cast<uint8_t>(value); }

// Turns a reroute distance in metres back into its index in kRerouteDistancesM. A distance not in
// the table gives index 1, not a failure value.
int32_t RerouteIndexOf(int32_t distanceM) {
  for (size_t i = 0; i < std::size(kRerouteDistancesM); ++i) {
    if (kRerouteDistancesM[i] == distanceM) return static_cast<int32_t>(i);
  }
  return 1;
}

// The settings the engine levels hold in a field of their own: read into it, written from it,
// and (for the values marked so in the table) defaulted to what it holds at construction.
struct FieldBinding {
  // The setting's key in the settings table and the store.
  std::string_view name;
  // Reads the engine field as the integer that is stored.
  int32_t (*get)(const OrtaviaContext&);
  // Writes a stored integer into the field, normalised per entry: switches become 0 or 1, and
  // bytes keep their low 8 bits.
  void (*set)(OrtaviaContext&, int32_t);
};

// Reading a value after setting it gives the normalised value. For example, "TextLarge" set to 5
// makes textScale 1.3, which reads back as 1. "CameraElevation" stores the tilt times ten: a
// stored 7 sets the tilt to 0.7, which reads back as 7.
const FieldBinding kFieldBindings[] = {
    {"Orienter", [](const OrtaviaContext& c) -> int32_t { return c.orienter.load(); },
     [](OrtaviaContext& c, int32_t v) { c.orienter = v != 0 ? 1 : 0; }},
    {"Restart", [](const OrtaviaContext& c) -> int32_t { return c.restart.load(); },
     [](OrtaviaContext& c, int32_t v) { c.restart = v != 0 ? 1 : 0; }},
    {"RerouteDist", [](const OrtaviaContext& c) { return RerouteIndexOf(c.rerouteDistanceM); },
     [](OrtaviaContext& c, int32_t v) { c.SetRerouteDistance(v); }},
    {"ShowScale", [](const OrtaviaContext& c) -> int32_t { return c.showScale; },
     [](OrtaviaContext& c, int32_t v) { c.showScale = Byte(v); }},
    {"WarnTime", [](const OrtaviaContext& c) -> int32_t { return c.Defaults().warnTimeS; },
     // Setting the warning time resets the two turn thresholds with it.
     [](OrtaviaContext& c, int32_t v) {
       // Passes the current guidance flag back in, so that flag keeps its value.
       c.InitGuidanceDefaults(static_cast<int16_t>(v), c.Defaults().guidanceFlag);
     }},
    {"COMbaud", [](const OrtaviaContext& c) -> int32_t { return c.BaudIndex(); },
     [](OrtaviaContext& c, int32_t v) { c.SetPort(c.PortNumber(), Byte(v)); }},
    {"COMport", [](const OrtaviaContext& c) -> int32_t { return c.PortNumber(); },
     [](OrtaviaContext& c, int32_t v) { c.SetPort(v, c.BaudIndex()); }},
    {"Palette", [](const OrtaviaContext& c) -> int32_t { return c.night != 0 ? 1 : 0; },
     [](OrtaviaContext& c, int32_t v) { c.SetNightMode(v != 0); }},
    {"NextTurnMode", [](const OrtaviaContext& c) -> int32_t { return c.nextTurnMode; },
     [](OrtaviaContext& c, int32_t v) { c.nextTurnMode = Byte(v); }},
    {"NavPanStyle", [](const OrtaviaContext& c) -> int32_t { return c.navPanStyle; },
     [](OrtaviaContext& c, int32_t v) { c.navPanStyle = Byte(v); }},
    {"TextHoriz", [](const OrtaviaContext& c) -> int32_t { return c.textHoriz; },
     [](OrtaviaContext& c, int32_t v) { c.textHoriz = v != 0 ? 1 : 0; }},
    {"TextLarge", [](const OrtaviaContext& c) -> int32_t { return c.textScale > 1.0 ? 1 : 0; },
     [](OrtaviaContext& c, int32_t v) { c.textScale = v != 0 ? 1.3 : 1.0; }},
    {"RouteMode",
     [](const OrtaviaContext& c) -> int32_t {
       const auto& mode = c.Defaults().routeMode;
       // Packs the three route-mode entries into bits 0 to 2: entries {1, 0, 1} give 5. The setter
       // below unpacks 5 back into {1, 0, 1}.
       return (mode[0] != 0 ? 1 : 0) | (mode[1] != 0 ? 2 : 0) | (mode[2] != 0 ? 4 : 0);
     },
     [](OrtaviaContext& c, int32_t v) {
       for (int bit = 0; bit < 3; ++bit) c.Defaults().routeMode[bit] = (v >> bit) & 1;
     }},
    {"AutoZoom", [](const OrtaviaContext& c) -> int32_t { return c.autoZoom; },
     [](OrtaviaContext& c, int32_t v) { c.autoZoom = v != 0 ? 1 : 0; }},
    {"AutoZoomScale", [](const OrtaviaContext& c) -> int32_t { return c.autoZoomLevel; },
     [](OrtaviaContext& c, int32_t v) { c.autoZoomLevel = Byte(v); }},
    {"ShowSpeed", [](const OrtaviaContext& c) -> int32_t { return c.showSpeed; },
     [](OrtaviaContext& c, int32_t v) { c.showSpeed = v != 0 ? 1 : 0; }},
    {"UseBth", [](const OrtaviaContext& c) -> int32_t { return c.useBluetooth.load(); },
     [](OrtaviaContext& c, int32_t v) { c.useBluetooth = v != 0 ? 1 : 0; }},
    {"UseLimitsUpd", [](const OrtaviaContext& c) -> int32_t { return c.useLimitsUpd; },
     [](OrtaviaContext& c, int32_t v) { c.useLimitsUpd = v != 0 ? 1 : 0; }},
    {"ShowJams", [](const OrtaviaContext& c) -> int32_t { return c.showJams; },
     [](OrtaviaContext& c, int32_t v) { c.showJams = v; }},
    {"CameraElevation",
     [](const OrtaviaContext&) { return RoundToInt(jPerspective::Instance().GetTilt() * 10.0); },
     // An elevation outside the camera's range leaves the camera as it is.
     [](OrtaviaContext&, int32_t v) { jPerspective::Instance().SetTilt(v * 0.1); }},
    {"JamsApplyed", [](const OrtaviaContext& c) -> int32_t { return c.jamsApplied; },
     [](OrtaviaContext& c, int32_t v) { c.jamsApplied = v != 0 ? 1 : 0; }},
    {"ApproachDist", [](const OrtaviaContext& c) -> int32_t { return c.approachDistM; },
     [](OrtaviaContext& c, int32_t v) { c.approachDistM = v; }},
    {"SpeedLimit", [](const OrtaviaContext& c) -> int32_t { return c.speedLimit; },
     [](OrtaviaContext& c, int32_t v) { c.speedLimit = static_cast<int16_t>(v); }},
    {"ShowDateTime", [](const OrtaviaContext& c) -> int32_t { return c.clockFlag != 0 ? 1 : 0; },
     [](OrtaviaContext& c, int32_t v) { c.clockFlag = v != 0 ? 1 : 0; }},
    {"MappedMemory", [](const OrtaviaContext& c) -> int32_t { return c.mappedMemory; },
     [](OrtaviaContext& c, int32_t v) { c.mappedMemory = v != 0 ? 1 : 0; }},
    {"DefState3D", [](const OrtaviaContext& c) -> int32_t { return c.startupViewMode; },
     [](OrtaviaContext& c, int32_t v) { c.startupViewMode = v; }},
};

// Linear search; the first entry with the name wins, and nullptr means the value is kept by name
// in m_values.
const FieldBinding* FindBinding(std::string_view name) {
  for (const auto& binding : kFieldBindings) {
    if (binding.name == name) return &binding;
  }
  return nullptr;
}

// One program-wide flag, atomic so that any thread can read it.
std::atomic<bool> g_waitCursor{false};
}  // namespace

bool WaitCursorEnabled() { return g_waitCursor.load(); }
void SetWaitCursorEnabled(bool on) { g_waitCursor = on; }

OrtaviaContext::OrtaviaContext(platform::fw::PresentTarget* display,
                               platform::SettingsStore& settings)
    : jGPSContext(display), m_settings(settings) {
  if (OrtaviaDoc::StatusLine()) {
    OrtaviaDoc::StatusLine()(shellbase::UiText(u"@status_loading_context"));
  }
  // The code page and the default baud index are set before ReadSettings, so the settings read can
  // overwrite them.
  codePage = shellbase::GetUiCodePage();
  searchSpeedIndex = kDefaultBaudIndex;
  ReadSettings();
  // Set last: drawing stays held until the start-up drawing.
  drawingHold = 1;
}

void OrtaviaContext::ReadSettings() {
  for (const SettingSpec& spec : SettingsTable()) {
    // Only integer settings read by the context are handled here; the others are read elsewhere.
    if (spec.reader != SettingReader::Ctx || spec.type != SettingType::Int) continue;
    const FieldBinding* binding = FindBinding(spec.name);
    int32_t fallback = spec.intDefault;
    // Settings marked ctxDefault fall back to what the engine field holds at construction, not to
    // the table default.
    if (spec.ctxDefault && binding) fallback = binding->get(*this);
    // For this one setting, the device test replaces either default.
    if (spec.name == "No1PixLine") fallback = NeedsOnePixelLines() ? 1 : 0;
    // The stored value if there is one, else the fallback.
    const int32_t value = m_settings.GetInt(spec.name, fallback);
    if (binding) {
      binding->set(*this, value);
    } else {
      m_values[std::string(spec.name)] = value;
    }
  }
  // Converts the stored button set with ReadTouchButtons; WriteSaveSettings converts it back with
  // StoredTouchButtons. If the name was not read, operator[] first inserts 0.
  m_values["TouchButtons2"] = ReadTouchButtons(m_values["TouchButtons2"]);
  SetWaitCursorEnabled(Value("WaitCursor") != 0);
  const std::u16string mapperDir = m_settings.GetString("MapperDir", u"");
  // An empty MapperDir leaves graphMemoryLocation as it was.
  if (!mapperDir.empty()) graphMemoryLocation = mapperDir;

  // 1. The view, unless the context is frozen.
  if (paintSuspended.load() == 0) {
    jGeoPoint centre{StoredToAngle(Value("StartLat")), StoredToAngle(Value("StartLon"))};
    // Anchors the stored centre at the view's middle pixel, the same pixel that WriteCloseSettings
    // converts back to latitude and longitude.
    jPoint anchor = CentrePixelOf(GetViewRect());
    SetView(static_cast<double>(Value("StartScale")), &centre, &anchor);
  }
  // 2. The finish, through the route layer (not stored again).
  if (Value("FinishLat") != 0) {
    // A stored latitude of 0 means no finish, as SetFinish and WriteCloseSettings write it. The
    // qualified call skips this class's override, so a finish read back is neither stored again
    // nor added to the recent finishes.
    jDrawContext::SetFinish({StoredToAngle(Value("FinishLat")), StoredToAngle(Value("FinishLon"))});
  }
  // 3. The intermediate points, in the order of the text (the lower level's add: points read
  // back are no new destinations).
  for (const jGeoPoint& point : DecodeStopOvers(m_settings.GetString("StopOvers", u""))) {
    // The qualified call skips this class's AddRoutePoint, which can add the point to the recent
    // finishes.
    jDrawContext::AddRoutePoint(point);
  }
  // 4. The turn settings; a negative one keeps the built-in value.
  auto turn = [this](std::string_view name) { return static_cast<int16_t>(Value(name)); };
  // Each value is cut to 16 bits.
  SetTurnSettings(turn("Cross2Left"), turn("Cross2Right"), turn("Cross2Forward"),
                  turn("Cross2UTurn"));
}

// Looks in order at the bound engine field, the value kept by name, the table default, then 0. A
// name found nowhere gives 0.
int32_t OrtaviaContext::Value(std::string_view name) const {
  if (const FieldBinding* binding = FindBinding(name)) return binding->get(*this);
  auto found = m_values.find(name);
  if (found != m_values.end()) return found->second;
  const SettingSpec* spec = FindSetting(name);
  return spec ? spec->intDefault : 0;
}

// Changes only the in-memory value; the store is written only by the Write functions and
// SetFinish. An unknown name becomes a new entry in m_values.
void OrtaviaContext::SetValue(std::string_view name, int32_t value) {
  if (const FieldBinding* binding = FindBinding(name)) {
    binding->set(*this, value);
    return;
  }
  m_values[std::string(name)] = value;
}

int OrtaviaContext::SetFinish(const jGeoPoint& point) {
  int result = jDrawContext::SetFinish(point);
  // A result of 0 means the finish was not set, so nothing is stored.
  if (result == 0) return result;
  jGeoPoint finish;
  // Stores what the route layer now holds, not the point asked for; if the layer reports no
  // finish, zeros are stored.
  if (GetFinish(&finish) != 0) {
    m_settings.SetInt("FinishLat", AngleToStored(finish.latitude));
    m_settings.SetInt("FinishLon", AngleToStored(finish.longitude));
  } else {
    m_settings.SetInt("FinishLat", 0);
    m_settings.SetInt("FinishLon", 0);
  }
  // The recent finishes get the point that was asked for.
  RecordRecentFinish(point.latitude, point.longitude);
  return result;
}

int OrtaviaContext::GetJamKeyText(char* buffer, int32_t& length) {
  const int32_t capacity = length;
  length = 0;
  // A null buffer or no room writes nothing and leaves length at 0, but still returns 1.
  if (buffer == nullptr || capacity <= 0) return 1;
  std::u16string text;
  // Without a document the text is empty, so only the terminator is written.
  if (m_doc) text = m_doc->login + m_doc->password;
  int32_t n = 0;
  for (char16_t c : text) {
    // Keeps one byte for the terminator: with a capacity of 4 and the text "abcdef", the buffer
    // gets "abc" and a 0, and length becomes 3.
    if (n >= capacity - 1) break;
    // Keeps only the low byte of each UTF-16 unit.
    buffer[n++] = static_cast<char>(c & 0xFF);
  }
  buffer[n] = 0;
  length = n;
  return 1;
}

void OrtaviaContext::WriteSaveSettings() {
  for (const SettingSpec& spec : SettingsTable()) {
    if (spec.reader != SettingReader::Ctx || spec.type != SettingType::Int) continue;
    // Only the entries marked kWriteSave are written.
    if (!(spec.writes & kWriteSave)) continue;
    int32_t value = Value(spec.name);
    if (spec.name == "TouchButtons2") value = StoredTouchButtons(value);
    m_settings.SetInt(spec.name, value);
  }
}

void OrtaviaContext::WriteCloseSettings() {
  // 1. The view's centre and scale.
  jPoint middle = CentrePixelOf(GetViewRect());
  double lat = 0.0, lon = 0.0;
  // When the middle pixel has no geographic position, the previous StartLat and StartLon are kept.
  if (ScreenToGeo(middle.x, middle.y, lat, lon)) {
    m_settings.SetInt("StartLat", AngleToStored(lat));
    m_settings.SetInt("StartLon", AngleToStored(lon));
  }
  m_settings.SetInt("StartScale", RoundToInt(Scale()));
  // 2. The context's close values.
  for (std::string_view name : {"JamsApplyed", "Palette", "AutoZoom", "DefState3D"}) {
    m_settings.SetInt(name, Value(name));
  }
  // 3 and 4. The finish (an unset one as 0) and the intermediate points, read with the route
  // line's switch cleared so the planned route's own points are what is kept.
  jGeoPoint finish;
  bool hasFinish = false;
  std::vector<jGeoPoint> points;
  {
    // The route lock is held while the switch is cleared and restored, so no other thread sees the
    // cleared switch or changes the route while it is read.
    jContextLock lock(*this, &jContext::LockRoute);
    const uint8_t routeLine = routeLineActive;
    routeLineActive = 0;
    hasFinish = GetFinish(&finish) != 0;
    if (viaPoints != nullptr && viaPointCount > 0) {
      points.assign(viaPoints, viaPoints + viaPointCount);
    }
    // 5. The switch as it was; the whole-settings save follows in the document.
    routeLineActive = routeLine;
  }
  // A missing finish is stored as 0, which ReadSettings takes to mean no finish.
  m_settings.SetInt("FinishLat", hasFinish ? AngleToStored(finish.latitude) : 0);
  m_settings.SetInt("FinishLon", hasFinish ? AngleToStored(finish.longitude) : 0);
  m_settings.SetString("StopOvers", EncodeStopOvers(points));
}

}  // namespace shell
