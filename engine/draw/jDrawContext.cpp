/*
 * Builds and tears down the drawing level of the context and holds its small own operations. The
 * constructor allocates the message buffer first; when that fails it returns at once and Valid()
 * reports it, and the destructor's ReleaseOwned frees every owned block field by field, nulling
 * each pointer and zeroing its count. Most virtual operations here answer fixed texts, constants
 * or stored flags for the shell to replace. Map-file operations and the map-host adapter forward
 * to the map-table functions through m_mapHost. A process-wide atomic flag chooses the interface
 * font face.
 */
#include "engine/draw/jDrawContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/jAddress.h"
#include "engine/draw/jNightPalette.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltRenderer.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jUpdateTurns.h"
#include "platform/files/Path.h"
#include "platform/gdi/GdiTypes.h"

namespace {

// Tag passed with __LINE__ to every jAlloc and jFree of this file, so each engine block is
// recorded under this name.
constexpr char kAllocName[] = "jDrawContext";

// Process-wide rather than per context; atomic, so any thread may read or set it without a lock.
std::atomic<bool> g_altUIFont{false};

}  // namespace

// ---- Construction and destruction ----

jDrawContext::jDrawContext(double pixelsPerMm, bool loadFont) : jContext(pixelsPerMm) {
  // Recent destinations are named by the address under them when the map has one.
  SetPointLabeller(&MakePointLabel);
  // Size in bytes is kMessageBufferChars * sizeof(char16_t), 1284 * 2 = 2568.
  messageBuffer = static_cast<char16_t*>(
      jAlloc(kMessageBufferChars * sizeof(char16_t), kAllocName, __LINE__));
  // Everything after this point is skipped on failure: the font and the renderer keep their null
  // start values.
  if (messageBuffer == nullptr) {
    // Nothing else is held yet; the route line is empty already. Valid() reports the failure.
    routeLine.Reset();
    return;
  }
  messageBuffer[0] = 0;
  // Switches the label pass's work buffer on; AllocWorkBuffer later fills its label list.
  SetWorkBuffer(true);
  // Index 1 has no case of its own and falls to the default, 50 m, the same as the field's start
  // value.
  SetRerouteDistance(1);
  // A missing or bad font file leaves the font null: text drawing then does nothing.
  glyphFont = loadFont ? LoadBitmapFont(kSystemFontFile) : nullptr;
  // Without memory for it the tilted view is drawn without raised shapes.
  renderer = InitRenderer(jPerspective::Instance());
}

jDrawContext::~jDrawContext() { ReleaseOwned(); }

// Each pointer is nulled and each count zeroed right after its free, so the fields never keep a
// freed block.
void jDrawContext::ReleaseOwned() {
  renderer.reset();
  jFree(viaPoints, kAllocName, __LINE__);
  viaPoints = nullptr;
  viaPointCount = 0;
  FreeSavedRoutes();
  jFree(userJamSegments, kAllocName, __LINE__);
  jFree(userJamTimes, kAllocName, __LINE__);
  userJamSegments = nullptr;
  userJamTimes = nullptr;
  userJamCount = 0;
  jFree(routeOutline, kAllocName, __LINE__);
  routeOutline = nullptr;
  routeOutlineCount = 0;
  UndoJamSpeeds();
  jFree(messageBuffer, kAllocName, __LINE__);
  messageBuffer = nullptr;
  workBuffer.Free();
  // The canvases refer to the font: they go first.
  for (GraphicsCanvas*& canvas : canvases) {
    DestroyCanvas(canvas);
    canvas = nullptr;
  }
  FreeBitmapFont(glyphFont);
  glyphFont = nullptr;
  jFree(drawBuffer, kAllocName, __LINE__);
  drawBuffer = nullptr;
  drawBufferBytes = 0;
  // The route line's points go last; the constructor's failure path resets it as well.
  routeLine.Reset();
}

// ---- Small own operations of the table ----

void jDrawContext::OnMapChanged() {}

// Only the file-name part of path goes into the text, which is shown with no device context.
void jDrawContext::OnFileNotSaved(std::u16string_view path) {
  const std::u16string text =
      u"<< CANNOT SAVE " + std::u16string(platform::FileNamePart(path)) + u" >>";
  ShowStatusText(nullptr, text.c_str());
}

// The buffer is cleared only when it exists and has room; length becomes 0 and the result is 0 in
// every case.
int jDrawContext::GetJamKeyText(char* buffer, int32_t& length) {
  if (buffer != nullptr && length > 0) buffer[0] = 0;
  length = 0;
  return 0;
}

int jDrawContext::RequestJamReport(int32_t /*chart*/) { return 1; }

void jDrawContext::SpareHook1() {}
void jDrawContext::SpareHook2() {}
void jDrawContext::SpareHook3() {}

int jDrawContext::OpenMapFile(jMapTableEntry* entry, std::u16string_view path) {
  return ::OpenMapFile(m_mapHost, entry, path);
}

int jDrawContext::ReadMapHead(jMapTableEntry* entry, std::u16string_view path) {
  return ::ReadMapHead(m_mapHost, entry, path);
}

bool jDrawContext::IsNight() const { return night != 0; }

void jDrawContext::EnterZoomKeys() { keyMode = 1; }

void jDrawContext::LeaveZoomKeys() { keyMode = 0; }

// entryIndex is ignored: the overlays of the whole map set are applied, and a null set applies
// none.
int jDrawContext::ApplyChartUpdates(jChartSet* mapSet, int32_t /*entryIndex*/) {
  if (mapSet == nullptr) return 0;
  const std::u16string_view path = MapPathOf(*this, *mapSet);
  return ApplyGraphOverlays(*this, *mapSet, path, useLimitsUpd != 0);
}

std::u16string jDrawContext::GetDrawingText() { return u"Drawing..."; }
std::u16string jDrawContext::GetSeekingText() { return u"Seeking..."; }
std::u16string jDrawContext::GetIndexingText() { return u"Indexing..."; }
std::u16string jDrawContext::GetScanningText() { return u"Scanning..."; }
std::u16string jDrawContext::GetLoadingText(const char16_t* /*mapName*/, int /*flag*/) {
  return u"Loading...";
}
std::u16string jDrawContext::GetApplyingJamsText() { return u"Applying Jams..."; }

// The values are stored before the flag; the flag's store and load are sequentially consistent, so
// a thread that reads 1 also sees both values.
int jDrawContext::SetPendingView(double first, double second) {
  pendingViewFirst = first;
  pendingViewSecond = second;
  pendingView.store(1);
  return 1;
}

int jDrawContext::SelectMapByName(std::u16string_view path) {
  return ::SelectMapByName(m_mapHost, path);
}

void jDrawContext::OnMapTableChanged() {}

void jDrawContext::SetShellOption(int value) { shellOption = static_cast<uint8_t>(value); }

// A null dc matches nothing; IsCanvas skips slots that hold no canvas.
GraphicsCanvas* jDrawContext::GetCanvas(DeviceContext dc) {
  if (dc == nullptr) return nullptr;
  for (GraphicsCanvas* canvas : canvases) {
    if (IsCanvas(canvas) && canvas->memoryDC == dc) return canvas;
  }
  return nullptr;
}

// Each night variant hands the current night flag to the palette function of the same name.
uint32_t jDrawContext::NightColor(uint32_t colour) const {
  return ::NightColor(colour, IsNight());
}
uint32_t jDrawContext::NightColorDim(uint32_t colour) const {
  return ::NightColorDim(colour, IsNight());
}
uint32_t jDrawContext::NightColorLight(uint32_t colour) const {
  return ::NightColorLight(colour, IsNight());
}
uint32_t jDrawContext::NightColorPale(uint32_t colour) const {
  return ::NightColorPale(colour, IsNight());
}

uint32_t jDrawContext::MakeColor(int red, int green, int blue) const {
  return platform::gdi::Rgb(static_cast<uint32_t>(red), static_cast<uint32_t>(green),
                            static_cast<uint32_t>(blue));
}

void jDrawContext::SplitColor(uint32_t colour, int& red, int& green, int& blue) const {
  red = static_cast<int>(platform::gdi::RedOf(colour));
  green = static_cast<int>(platform::gdi::GreenOf(colour));
  blue = static_cast<int>(platform::gdi::BlueOf(colour));
}

uint32_t jDrawContext::SetDCTextColor(DeviceContext dc, uint32_t colour) {
  return SetSurfaceTextColor(dc, colour);
}

uint32_t jDrawContext::GetDCTextColor(DeviceContext dc) const { return GetSurfaceTextColor(dc); }

int jDrawContext::GetCodePage() const { return 0; }

void jDrawContext::ShowClock(int on) { clockFlag = static_cast<uint8_t>(on); }

int jDrawContext::JamOverlayValue() const { return 100; }
double jDrawContext::LabelSizeFactor() const { return 1.0; }
double jDrawContext::LabelSizeFactor2() const { return 1.0; }
double jDrawContext::LabelOffsetFactor() const { return 0.0; }
double jDrawContext::RunLabelScale() const { return 0.7; }
double jDrawContext::RunLabelScale2() const { return 1.25; }
double jDrawContext::RunWidthFactor() const { return 6.0; }
double jDrawContext::RunWidthFactor2() const { return 1.5; }
double jDrawContext::JamLineWidth() const { return 3.0; }
int jDrawContext::JamRampGreen() const { return 175; }
int jDrawContext::JamRampTop() const { return 70; }

// ---- Message buffer ----

void jDrawContext::SetMessage(std::u16string_view text) {
  // Text longer than the buffer is cut: 2000 characters copy 1283, with the terminator at index
  // 1283.
  if (messageBuffer == nullptr) return;
  const size_t count = std::min<size_t>(text.size(), kMessageBufferChars - 1);
  std::memcpy(messageBuffer, text.data(), count * sizeof(char16_t));
  messageBuffer[count] = 0;
}

void jDrawContext::ClearMessage() {
  if (messageBuffer != nullptr) messageBuffer[0] = 0;
}

// ---- Canvases ----

void jDrawContext::AdoptCanvas(int slot, GraphicsCanvas* canvas) {
  // Slots other than 0 and 1 are ignored.
  if (slot < 0 || slot > 1) return;
  // Adopting the canvas already held keeps it alive; adopting null destroys the held one and
  // empties the slot.
  if (canvases[slot] != canvas) DestroyCanvas(canvases[slot]);
  canvases[slot] = canvas;
}

GraphicsCanvas* jDrawContext::Canvas(int slot) const {
  return slot == 0 || slot == 1 ? canvases[slot] : nullptr;
}

bool jDrawContext::AllocWorkBuffer() {
  // Labels of the previous pass are dropped, so only the keep-out boxes added below start the new
  // list.
  labelList.Clear();
  // The furniture is recorded as placed symbols: a label meeting it moves or is dropped.
  auto keepOut = [this](const jBox& b) {
    // A box with right left of left or bottom above top is empty and is not recorded.
    if (b.right < b.left || b.bottom < b.top) return;
    labelList.Add(jLabelBox{{b.left, b.bottom}, {b.right, b.bottom}, {b.left, b.top},
                            {b.right, b.top}},
                  {});
  };
  for (const jBox& box : screenFurniture) keepOut(box);
  // The scale bar's box joins the keep-out boxes only while labelsClearOfScaleBar is set.
  if (labelsClearOfScaleBar) keepOut(ScaleBarBox(*this));
  return workBuffer.Alloc();
}

// ---- Settings and route ends ----

void jDrawContext::SetRerouteDistance(int index) {
  // Any index without a case, such as 1, 7 or a negative one, gives 50 m.
  switch (index) {
    case 0: rerouteDistanceM = 30; break;
    case 2: rerouteDistanceM = 100; break;
    case 3: rerouteDistanceM = 200; break;
    case 4: rerouteDistanceM = 300; break;
    case 5: rerouteDistanceM = 400; break;
    case 6: rerouteDistanceM = 500; break;
    default: rerouteDistanceM = 50; break;
  }
}

int jDrawContext::GetStart(jGeoPoint* out) const {
  // The negated test also treats a NaN latitude as unset; pi lies beyond every latitude in
  // radians, which stays within plus or minus pi/2.
  if (!(routeStart.latitude < kUnsetLatitude)) return 0;
  if (out != nullptr) *out = routeStart;
  return 1;
}

int jDrawContext::GetFinish(jGeoPoint* out) const {
  if (!(routeFinish.latitude < kUnsetLatitude)) return 0;
  if (out != nullptr) *out = routeFinish;
  return 1;
}

// The background grey is taken from the day or night constant, and the map is marked for redrawing
// on every call, whether or not the mode changed.
void jDrawContext::SetNightMode(bool on) {
  night = on ? 1 : 0;
  const int grey = on ? kNightBackgroundGrey : kDayBackgroundGrey;
  backgroundColor = MakeGrey(grey);
  MarkMapDirty();
}

// ---- The map-table operations' view of the context ----

void jDrawContext::MapHostAdapter::SetStatusText(std::u16string_view text) {
  // Status text from the map-table operations goes into the message buffer, so the next frame
  // shows it.
  m_owner.SetMessage(text);
}

// The chart's own map set is passed as the painter's set.
bool jDrawContext::MapHostAdapter::CreateCellPainter(jUpdatableChart& chart) {
  return m_owner.CreateCellPainter(chart, chart.MapSet());
}

// Flag 1 frees the whole position log rather than keeping its header entry.
void jDrawContext::MapHostAdapter::ClearPositionLog() { m_owner.ClearPositionLog(1); }

bool jDrawContext::MapHostAdapter::MappedMemoryOn() const { return m_owner.mappedMemory != 0; }

bool jDrawContext::MapHostAdapter::UseLimitsUpdOn() const { return m_owner.useLimitsUpd != 0; }

// ---- Interface font ----

bool GetAltUIFont() { return g_altUIFont.load(); }

void SetAltUIFont(bool on) { g_altUIFont.store(on); }

// The face is read from the flag on every call, so a later SetAltUIFont changes what the next
// caller gets.
const char16_t* GetUIFontFace() { return GetAltUIFont() ? u"Arial" : u"Tahoma"; }
