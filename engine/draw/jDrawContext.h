// The drawing level of the engine context (jContext -> jDrawContext -> jScreenContext ->
// jGPSContext -> OrtaviaContext). It adds to the view of jContext everything that turns the map
// table into a picture: the map drawing pass, the view operations that know the perspective
// camera, key input, the night palette, the jam layer, and the state that the route line, the
// guidance step and the navigation panel share.
//
// The class is abstract: the locks and the program folder (from jContext), the canvas and
// colour services, the cell-painter factory, the status text, the frame, the GPS port state and
// the redraw request are filled by the upper levels, and the drawing code reaches them only
// through the virtual table. jContext defines the first 31 virtual operations; this level adds
// 70, declared below in slot order (upper levels append theirs after them).
//
// Where the operations live:
//   jDrawContextView.cpp      [view] the view overrides (ViewBack ... CenterOnScreenPoint,
//                             GetMapName, SetScale, GetViewRect, GetRotation, SetRotation,
//                             ScaledUnit), OnKeyLeft ... OnKeyAction, SetFollowPosition,
//                             ScrollStep, ScrollEnd, and every plain operation of the block
//                             "View, camera, follow and keys" that is not defined inline
//   jMapPass.cpp              [pass] DrawView, DrawMaps, ChooseCell (the map drawing pass,
//                             jMapPass.h)
//   jDrawContextStandins.cpp  [standin] operations whose bodies the route, map-pass, jam and
//                             text layers bring (docs/LAYERS.md, "Draw context")
//   jDrawContextRoads.cpp     RoadSideAt and LogDrivenRoad (the road-graph services of taps
//                             and guidance)
//   jRouteServices.cpp        CalcRoute and ReloadRoute (neutral here), RequestRouteRecalc,
//                             UndoJamSpeeds, SetSelectedObject; the routing layer defines
//                             AnnounceStep and RunPendingActions (engine/route)
//   jDrawContext.cpp          everything else: construction, destruction, the small own
//                             operations, texts, colours, canvases, message buffer, settings,
//                             map-table services
//
// Ownership: the context owns the message buffer, the glyph font, the two canvases the screen
// level registers, the user jam marks, the saved-route lists, the perspective renderer, the
// working buffer, the drawing buffer of the map pass, the route outline, the route line's
// points and the driven-road log; the map table and what it holds belong to the jContext part.
//
// Threads: the user-interface thread draws and moves the view; the GPS reader writes the fix
// record, the GPS processing thread runs the guidance step, the traffic client's threads touch
// the position log. The upper level's locks guard the shared structures (lock order: drawing
// lock -> view -> map table -> route -> trail -> position log); the fields are plain data that
// the many drawing and guidance files read directly, so they are public.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "platform/gdi/MemorySurface.h"
#include "engine/core/jContext.h"
#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/jTypes.h"
#include "engine/draw/jDrawListCache.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/route/jArrivalWatch.h"
#include "engine/draw/route/jRerouteRequest.h"
#include "engine/draw/route/jRouteLine.h"
#include "engine/map/jMapHost.h"
#include "engine/map/jSegmentValues.h"
#include "engine/map/jWorkBuffer.h"
#include "engine/route/graph/jDrivenRoadLog.h"
#include "engine/route/graph/jJamSpeeds.h"

struct BitmapFont;
struct GraphicsCanvas;
struct jMapTableEntry;
class jChartSet;
class jChartSetBase;
class jPerspectiveRenderer;
class jRouteList;
class jUpdatableChart;

// Characters of the message buffer (2568 bytes).
inline constexpr int kMessageBufferChars = 1284;
// The font file, looked for in the program folder.
inline constexpr char16_t kSystemFontFile[] = u"system.oaf";
// A route end whose latitude is this is unset.
inline constexpr double kUnsetLatitude = kPi;
// Route-target kinds: the route being planned ends at the finish, at the first via point, or
// at the crossing into a larger map.
inline constexpr int32_t kRouteTargetFinish = 1;
inline constexpr int32_t kRouteTargetViaPoint = 10;
inline constexpr int32_t kRouteTargetMapEdge = 11;
// Pending-action bits of RunPendingActions.
inline constexpr uint8_t kPendingReloadRoute = 1;
inline constexpr uint8_t kPendingReloadJams = 2;
// Course value meaning "no course yet".
inline constexpr double kUnsetCourse = -7200.0;
// Slower than this the receiver's course says nothing: the cursor keeps its heading.
inline constexpr double kCursorTurnSpeedMps = 0.5;
// Fix state before the GPS reader ran.
inline constexpr double kFixStateNotStarted = -3.0;
// Key-input coordinates meaning "no coordinate": a short press and a held key.
inline constexpr int32_t kKeyShortPress = -32000;
inline constexpr int32_t kKeyHeld = 32000;
// Drawing-state values.
inline constexpr uint8_t kDrawingIdle = 0;
inline constexpr uint8_t kDrawingPerspective = 3;
// Drawing modes.
inline constexpr uint8_t kDrawAllCharts = 0;
inline constexpr uint8_t kDrawCurrentChartRequested = 1;
inline constexpr uint8_t kDrawCurrentChartOnly = 2;
// How far from a tapped pixel a road is looked for: ten typographic points, in millimetres.
inline constexpr double kRoadTapRadiusMm = 3.5277777777777777;
// View modes: plan, perspective, perspective while following.
inline constexpr uint8_t kViewPlan = 0;
inline constexpr uint8_t kViewPerspective = 1;
inline constexpr uint8_t kViewPerspectiveFollowing = 2;

class jDrawContext : public jContext {
 public:
  // Builds the jContext part for a display of pixelsPerMm and sets the fields to their start
  // values; loads "system.oaf" from the program folder unless told not to (a context that only
  // plans routes draws no text). Without the font file the context works and draws no text.
  // Check Valid() afterwards: false when the message buffer could not be allocated (nothing
  // else is then held).
  explicit jDrawContext(double pixelsPerMm, bool loadFont = true);
  jDrawContext(const jDrawContext&) = delete;
  jDrawContext& operator=(const jDrawContext&) = delete;

  // ==== Virtual operations, in slot order ====

  // ---- slots 1-31, jContext's (overridden where this level adds something) ----
  // The overrides from ViewBack to ScaledUnit are [view].
  // Joins two signed edge indices into the highlighted path.
  int LinkRouteEdges(int32_t firstEdge, int32_t secondEdge) override;  // jRoutePoints.cpp
  // Map-changed hook: nothing here; the shell fills it.
  void OnMapChanged() override;
  // Shows "<< CANNOT SAVE name >>" in the status text.
  void OnFileNotSaved(std::u16string_view path) override;
  // Releases everything this level owns, in order, then the jContext part.
  ~jDrawContext() override;
  // SetView: jContext's; the screen level overrides it.
  bool ViewBack() override;
  bool ZoomToRect(double lat1, double lon1, double lat2, double lon2, double factor) override;
  bool ZoomToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double factor) override;
  bool PanLeft() override;
  bool PanUp() override;
  bool PanRight() override;
  bool PanDown() override;
  bool ZoomIn() override;
  bool ZoomOut() override;
  bool CenterOnMapPoint(double latitude, double longitude) override;
  bool CenterOnScreenPoint(int32_t x, int32_t y) override;
  // ShowWholeMap, OnNamedEvent: jContext's.
  // Path of the map file of the map-table entry that holds mapSet (the current entry first,
  // then from the last to the first); null when none does.
  const char16_t* GetMapName(const jChartSet* mapSet) const override;
  bool SetScale(double scale) override;
  // The drawing rectangle (top = horizon row) while one is set, else jContext's.
  jBox GetViewRect() const override;
  // The rotation kept for the 3D scene.
  double GetRotation() const override;
  bool SetRotation(int32_t x, int32_t y, double radians) override;
  // AllowPatternFill: jContext's.
  // jContext's value, capped by the perspective camera's depth limit.
  int32_t ScaledUnit() const override;
  // GetModulePath and the five locks stay pure (upper level).

  // ---- slots 32-101, this level's ----
  // Draws every point of every group of both saved-route lists (jPointListDrawing.cpp).
  virtual void DrawSavedRoutes(DeviceContext dc);
  // The map drawing pass over rect; 1 when drawn, 0 when the map-table lock was not taken.
  virtual int DrawMaps(DeviceContext dc, const jBox& rect);  // [pass]
  // [view] Arrow keys and the action key; x, y are kKeyShortPress / kKeyHeld without a
  // coordinate.
  virtual int OnKeyLeft(int32_t x, int32_t y);
  virtual int OnKeyUp(int32_t x, int32_t y);
  virtual int OnKeyRight(int32_t x, int32_t y);
  virtual int OnKeyDown(int32_t x, int32_t y);
  virtual int OnKeyAction(int32_t x, int32_t y);
  // The key text of scrambled jam files into buffer (capacity in length, 8-bit); writes an
  // empty text and length 0 and returns 0 here.
  virtual int GetJamKeyText(char* buffer, int32_t& length);
  // Draws one group of the saved routes: its points and their names (jPointListDrawing.cpp).
  virtual void DrawRouteGroup(DeviceContext dc, jRouteList* group);
  // The compass needle in the top-left corner (under the navigation panel while one covers
  // the corner), turned by the map rotation.
  virtual void DrawCompass(DeviceContext dc);
  // The box the compass covers (corners inclusive), and the same with its top edge at top.
  jBox CompassBox() const;
  jBox CompassBox(int32_t top) const;
  // Asks the user whether to report a jam on chart (its magnitude); the shell posts the question;
  // 1 here.
  virtual int RequestJamReport(int32_t chart);
  // Three hooks that do nothing at this level.
  virtual void SpareHook1();
  virtual void SpareHook2();
  virtual void SpareHook3();
  // One frame of the map into dc over the rectangle; the drawing's result.
  virtual int DrawView(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                       int32_t bottom);  // [pass]
  // Opens the map file of a map-table entry (path empty = the entry's own); 0 = success.
  virtual int OpenMapFile(jMapTableEntry* entry, std::u16string_view path);
  // Lists the map file at path in a map-table entry without opening it (ReadMapHead); the
  // results of OpenMapFile.
  int ReadMapHead(jMapTableEntry* entry, std::u16string_view path);
  // Bit 0 the GPS port is open, bit 1 a replay runs; 0 when the GPS is off. Upper level.
  virtual int GetPortState() = 0;
  virtual bool IsNight() const;
  // True while guidance draws the manoeuvre arrow on each frame's copy of the map, so the map's
  // cells leave theirs out.
  virtual bool ManeuverArrowOverFrame() const { return false; }
  // [view] Follow the GPS position (on 1) or stop; argument is the guidance step's, passed
  // through.
  virtual void SetFollowPosition(int on, int argument);
  // [standin] Route operations; the shell replaces them and calls these from its overrides.
  virtual int SetFinish(const jGeoPoint& point);
  virtual int AddRoutePoint(const jGeoPoint& point);
  // A negative index deletes the point of the next manoeuvre.
  virtual int DeleteRoutePoint(int32_t index);
  virtual void ClearRoute();
  // The automatic re-route check after a successful route recalculation. Upper level.
  virtual void CheckAutoReroute() = 0;
  // Key mode 1 (arrows zoom and go back) and 0 (arrows pan).
  virtual void EnterZoomKeys();
  virtual void LeaveZoomKeys();
  // Key scrolling: every repeat of a held arrow key (dx, dy each -1, 0 or 1), and its release.
  virtual int ScrollStep(DeviceContext dc, int32_t dx, int32_t dy);  // [view]
  virtual int ScrollEnd(DeviceContext dc, int32_t dx, int32_t dy);   // [view]
  // Applies the update overlays of the map set's charts (entryIndex: the chart just loaded);
  // the number of overlays applied.
  virtual int ApplyChartUpdates(jChartSet* mapSet, int32_t entryIndex);
  // The redraw request: flag 1 = the map must be redrawn. Background threads use it instead of
  // painting. Upper level (shell).
  virtual void Invalidate(int flag) = 0;
  // Status texts; the shell replaces them with the interface language's.
  virtual std::u16string GetDrawingText();
  virtual std::u16string GetSeekingText();
  virtual std::u16string GetIndexingText();
  virtual std::u16string GetScanningText();
  // The text shown when a map switch starts (the shell's takes the map name and a flag).
  virtual std::u16string GetLoadingText(const char16_t* mapName, int flag);
  virtual std::u16string GetApplyingJamsText();
  // The base chart of mapSet, loaded and attached; null when there is none.
  virtual jUpdatableChart* ChooseCell(jChartSet* mapSet);  // [pass]
  // Stores the two values of the guidance step and sets the pending-view flag; 1.
  virtual int SetPendingView(double first, double second);
  // Scrolls the back buffer by (dx, dy). Upper level.
  virtual void ScrollBy(DeviceContext dc, int32_t dx, int32_t dy) = 0;
  // Makes the map at path the current one: 0 ok, 7 lock not taken, 8 no such map, else the
  // opening's result.
  virtual int SelectMapByName(std::u16string_view path);
  // Called at the end of a map switch; nothing here.
  virtual void OnMapTableChanged();
  // Stores the shell's option byte.
  virtual void SetShellOption(int value);
  // The registered canvas whose memory device context is dc, or null.
  virtual GraphicsCanvas* GetCanvas(DeviceContext dc);
  // A text for the canvas's fonts: sets length and returns the text to draw (buffer when a
  // conversion was written into it). The screen level converts by the interface code page.
  // [standin]
  virtual const char16_t* Transliterate(const char16_t* text, int32_t& length, char16_t* buffer);
  // Tick count in milliseconds. Upper level.
  virtual uint32_t GetTicks() = 0;
  // Makes the cell painter of a chart just attached; false when it cannot (the caller then
  // releases the chart). Upper level.
  virtual bool CreateCellPainter(jUpdatableChart& chart, jChartSetBase* mapSet) = 0;
  // Shows a status or caption text (dc may be null). Upper level.
  virtual void ShowStatusText(DeviceContext dc, const char16_t* text) = 0;
  // Draws the view frame. Upper level.
  virtual void DrawFrame(DeviceContext dc) = 0;
  // Night remaps of a colour by what it is for (the same colour by day, except where noted in
  // jNightPalette.h).
  virtual uint32_t NightColor(uint32_t colour) const;
  virtual uint32_t NightColorDim(uint32_t colour) const;
  virtual uint32_t NightColorLight(uint32_t colour) const;
  virtual uint32_t NightColorPale(uint32_t colour) const;
  // Canvas colours (0x00BBGGRR) and device-context text colours: the surface's own by default.
  virtual uint32_t MakeColor(int red, int green, int blue) const;
  // The grey of one level (0 black to 255 white) for all three channels.
  uint32_t MakeGrey(int level) const { return MakeColor(level, level, level); }
  virtual void SplitColor(uint32_t colour, int& red, int& green, int& blue) const;
  // Returns the previous text colour.
  virtual uint32_t SetDCTextColor(DeviceContext dc, uint32_t colour);
  virtual uint32_t GetDCTextColor(DeviceContext dc) const;
  // The interface code page; 0 here (the shell answers 1251 or 1252).
  virtual int GetCodePage() const;
  // Loads the current map's jam file; result code (0 applied, 1 no map, 2 busy, 3 no file,
  // 4 bad file, 5 other map, 6 no memory, 1000000000 + v other map version). flag: the
  // caller's, passed through.
  virtual int LoadJams(int flag);
  // Shows or hides the clock: stores the clock flag.
  virtual void ShowClock(int on);
  // Drawing constants that the shell may tune.
  virtual int JamOverlayValue() const;       // 100
  virtual double LabelSizeFactor() const;    // 1.0
  virtual double LabelSizeFactor2() const;   // 1.0, text along lines
  virtual double LabelOffsetFactor() const;  // 0.0, text along lines
  virtual double RunLabelScale() const;      // 0.7, line-run drawing
  virtual double RunLabelScale2() const;     // 1.25 (the shell answers 1.8)
  virtual double RunWidthFactor() const;     // 6.0
  virtual double RunWidthFactor2() const;    // 1.5
  virtual double JamLineWidth() const;       // 3.0
  virtual int JamRampGreen() const;          // 175
  virtual int JamRampTop() const;            // 70
  // Route computation, which lives above this level: plans the route from the start through the
  // intermediate points to the finish (useHeading: the start heading counts); 1 when found.
  // Neutral here (no route, 0); the GPS level fills it (docs/LAYERS.md).
  virtual int CalcRoute(int useHeading);
  // Undoes the jam speeds, restores the chart's speeds, turn bans and one-way rules and, with
  // replan, plans again (or asks the guidance step to); CalcRoute's result, the port state or 0.
  // Here without the chart updates, the busy flag or the plan; the GPS level fills it.
  virtual int ReloadRoute(int replan);

  // ==== Plain operations ====

  // False when construction could not allocate the message buffer.
  bool Valid() const { return messageBuffer != nullptr; }

  // ---- Message buffer (jDrawContext.cpp) ----
  // Copies text (cut to the buffer) into the message buffer; the next frame shows it.
  void SetMessage(std::u16string_view text);
  const char16_t* Message() const { return messageBuffer; }
  void ClearMessage();

  // ---- Canvases (jDrawContext.cpp) ----
  // Takes ownership of the screen's canvas in slot 0 or 1 (a canvas held there before is
  // destroyed); GetCanvas finds them by their device contexts.
  void AdoptCanvas(int slot, GraphicsCanvas* canvas);
  GraphicsCanvas* Canvas(int slot) const;
  BitmapFont* GlyphFont() const { return glyphFont; }

  // ---- Working buffer (jDrawContext.cpp) ----
  void SetWorkBuffer(bool on) { workBuffer.Set(on); }
  // A fresh placed-label list holding only what labels keep out of (the screen furniture and
  // the scale bar); false when there is none.
  bool AllocWorkBuffer();

  // ---- Settings, route ends, GPS (jDrawContext.cpp) ----
  // The off-route distance from the setting index (0: 30 m, 2: 100 m, 3: 200 m, 4: 300 m,
  // 5: 400 m, 6: 500 m, any other: 50 m).
  void SetRerouteDistance(int index);
  // The route ends: 0 when unset (latitude kUnsetLatitude), else non-zero with the point copied
  // to out (which may be null).
  int GetStart(jGeoPoint* out) const;
  int GetFinish(jGeoPoint* out) const;
  // Empties the route line (points freed, cursors -1).
  void ResetRouteLine() { routeLine.Reset(); }
  // Sets the night flag and the background; marks the map for redrawing when it changed.
  void SetNightMode(bool on);
  // The map must be redrawn (the view-changed flag of the jContext part).
  void MarkMapDirty() { SetViewChanged(true); }

  // ---- Route end points and intermediate points (jRoutePoints.cpp) ----
  // The start and its heading (degrees; above 180 stored minus 360; kNoHeadingDeg = none).
  // SetStart also clears both distances to the next manoeuvre; SetStartPoint (planning legs)
  // clears nothing.
  void SetStart(const jGeoPoint& point, double headingDeg);
  void SetStartPoint(const jGeoPoint& point, double headingDeg);
  // Stores the finish only (SetFinish also asks for a re-route).
  void SetFinishPoint(const jGeoPoint& point);
  // With a route line: resets it. Otherwise the start becomes unset and the finish is cleared
  // (withPoints: through the shell's SetFinish, with the intermediate points freed; else through
  // this level's), every map set's route is cleared. Drawing mode 2 goes back to 1.
  void ClearRouteLine(int withPoints);
  // The index of the intermediate point (route-line point while a route line is active) nearest
  // to point: within 20 point sizes on screen, or 10.0 rad^2 with exact; -1 when none.
  int32_t FindRoutePoint(const jGeoPoint& point, int exact);
  // Centres the view on the current route point (-1 start, count finish); 0 when unset.
  int ShowRoutePoint();
  int NextRoutePoint();
  int PrevRoutePoint();
  // After a guidance step on chart (the current map set's base chart): chooses and speaks the
  // next turn and handles arrival at the finish or an intermediate point. Defined by the
  // routing layer (engine/route/jAnnounceStep.cpp), which a program that calls it links.
  void AnnounceStep(jChart* chart);
  // The car reached the finish (once per arrival, jArrivalWatch.h), on the thread of the
  // guidance step: nothing here; the program tells the driver.
  virtual void OnArrival();
  // A map closed because its file changed under the program (jMapFileWatch.h), on the drawing
  // thread under LockMapData: nothing here; the program tells the user.
  virtual void OnMapFileLost(std::u16string_view path);
  // Runs the reloads the pending-action bits ask for (bit 0 the route, bit 1 the jams) once no
  // map of the table is busy; the bits stay while one is. Defined by the routing layer
  // (engine/route/jPendingActions.cpp).
  void RunPendingActions();
  // With a start and a finish: asks the guidance step to plan again while the GPS can be
  // followed, else shows "Seeking..." and plans at once.
  void RequestRouteRecalc();
  // 1 when a fix is held and name equals the current or next street of the guidance.
  int IsGuidanceStreet(const char16_t* name);
  // Replaces the route line by the planned route (polyline, then the points beyond the current
  // map) and restarts its prompts; 0 without a route or memory (the old line stays).
  int RebuildRouteLine();
  // Fits the view to the route line, or to the start, via points, finish and planned route; 0
  // when there is no point.
  int FitViewToRoute();

  // ---- Road-graph services (jRouteServices.cpp) ----
  // Frees the list of applied jam speeds; ApplyChartSpeeds restores the chart's own speeds.
  void UndoJamSpeeds();
  // Stores the selected object's id and redraws the map when it changed; the previous id.
  int32_t SetSelectedObject(int32_t id);

  // ---- Roads under taps and the driven-road log (jDrawContextRoads.cpp) ----
  // The road under a tap at pixel (x, y) of the plan view and the side of it the tap lies on:
  // the signed road reference (the route search's path convention) of the direction whose
  // traffic passes that side, or 0 when no road of the current map's base chart lies within
  // kRoadTapRadiusMm of the tap (or the tap is on the road's line). Takes LockView, then
  // LockMapData.
  int32_t RoadSideAt(int32_t x, int32_t y);
  // Records the move from road a into road b in drivenRoads (see jDrivenRoadLog::Log for the
  // meaning of a, b and checkOnly and for the result) on the current map's road graph, at the
  // tick count in seconds. 0 without a graph or when a lock is refused. Takes LockRoute, then
  // LockPositionLog.
  int LogDrivenRoad(int32_t a, int32_t b, int checkOnly);

  // ---- Stand-ins of later layers (jDrawContextStandins.cpp) ----
  // Frees every group of both saved-route lists.
  void FreeSavedRoutes();
  // Clears the position log (flag 1: frees it; 0: keeps its header entry); the caller holds
  // LockPositionLog.
  // The GPS level owns the position log and replaces this.
  virtual void ClearPositionLog(int flag);

  // ---- View, camera, follow and keys (jDrawContextView.cpp) ----
  // Camera: tilt 0 = plan view; > 0 sets the camera up for the view and stores it.
  void SetCamera3D(double tilt);
  double CameraTilt() const { return tilt; }
  bool CameraOn() const { return tilt != 0.0; }
  int ScreenToMap3D(double x, double y, double& outX, double& outY) const;
  int ScreenToMap3DInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
  int MapToScreen3D(double x, double y, double& outX, double& outY) const;
  int MapToScreen3DInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
  void SetViewMode(int mode);
  // Switches the perspective camera on or off under LockView, halving the scale on leaving it.
  void ToggleScene3DScale();
  // Stores the 3D-view byte, rebuilding the tilted view around the change when the library is
  // loaded.
  void SetScene3DMode(bool on);
  void SetScene3DView(bool on) { scene3DView = on ? 1 : 0; }
  // The view's redraw is held back while on (the camera switch makes intermediate moves).
  void SuppressRedraw(bool on) { redrawSuppressed = on ? 1 : 0; }
  // The rotation was kept aside for the 3D scene (the plane projection stays north-up).
  bool RotationKeptFor3D() const;
  // Puts the kept rotation back on the plane projection when the library is not drawing.
  void ApplyRotation3D();

  // Follow, auto-zoom, rotate-with-course.
  bool FollowPosition(double latitude, double longitude);
  double AutoZoomScale(double newSpeedMps, double oldSpeedMps, double scale) const;
  void ApplyAutoZoom(int on);
  double AutoZoomBase() const { return autoZoomBase; }
  void SetAutoZoomBase(double base) { autoZoomBase = base; }
  double AutoZoomSpeed() const { return autoZoomSpeedMps; }
  void SetRotateMode(int on);
  void SetAutoZoom(int on);
  void SetCurrentChartOnly(int on);
  void RefreshView();
  void RequestRedraw(uint32_t graphOverlay);
  // The GPS position, course and speed under LockTrail; 0 (outputs untouched) without a valid
  // fix.
  int GetGpsPosition(jGeoPoint* position, double* courseDeg, double* speedMps);
  int CanFollowGps();
  // 0 fix, 1 no fix, 2 no GPS signal.
  int GetFixState() const;
  void ResetGpsState();
  // The map-table index of the map of smallest scale covering the point, or -1.
  int32_t FindMapAt(double latitude, double longitude) const;
  // The map to switch to for a position (radians): a more detailed covering map when the
  // current one covers it, else the most detailed covering map; its index goes to the map
  // table's pending-switch index (`further`), which the painter opens. 1 when one was found.
  int FindMapForPosition(double latitude, double longitude);

  // Drawing rectangle and horizon of one pass; the 3D library's view.
  void SetDrawingRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void EndDrawingRect(jBox* out);
  int UpdateScreenScale(int32_t width, int32_t height);
  jBox SyncSceneClip();

  // Key scrolling.
  void ResetScroll();
  // The accumulated offset; returns the scrolling flag.
  int GetScrollOffset(int32_t& x, int32_t& y) const;

  // ==== Fields, by topic, with their start values ====

  // -- Key scrolling and the pending view
  int32_t scrollOffsetX = 0;  // pixels
  int32_t scrollOffsetY = 0;
  int32_t spareKeyWords[4] = {};
  double pendingViewFirst = 0.0;  // handed over by the guidance step, consumed by the present
  double pendingViewSecond = 0.0;
  double autoZoomSpeedMps = 0.0;  // the speed auto-zoom scales by, 0 = none
  double tilt = 0.0;              // 0 = plan view, else the perspective camera's tilt
  int32_t screenWords[4] = {};    // two pairs used by the screen level
  uint32_t backgroundColor = 0xE0E0E0;  // display format; grey 224 by day, 96 at night

  // -- Route line and guidance outputs
  // Single values written by the GPS processing thread are atomics; pairs and texts (the
  // guidance position, the street names, the route-line points) are written and read under
  // LockRoute, so the status block sees one guidance step at a time.
  jRouteLine routeLine;
  std::atomic<int32_t> remainingDistanceM{0};
  std::atomic<int32_t> remainingTimeS{0};
  // The guidance step found the car off the road route it holds and has not found it on the
  // route since: a re-route plans at once, so the router alone never shows it off the route.
  std::atomic<uint8_t> offRoute{0};
  // Arrival told when the car reaches the finish, after the final "Finish" prompt armed it.
  jArrivalWatch arrivalWatch;

  // -- GPS state (fix record and the guidance step's copy)
  jGeoPoint lastPosition;              // radians
  double courseDeg = kUnsetCourse;
  std::atomic<double> speedMps{0.0};
  // -3 before the reader ran, -1 no fix, below -1 no signal, >= 0 fix (HDOP or 0).
  std::atomic<double> fixState{kFixStateNotStarted};
  double guidanceCourseDeg = kUnsetCourse;
  // The heading the GPS cursor shows (kUnsetCourse: none): the course while the car moves and
  // kept while it stands, a standing receiver's course being noise; before the car first moves,
  // the route's direction where it stands.
  double cursorHeadingDeg = kUnsetCourse;
  double guidanceFixState = kFixStateNotStarted;
  int32_t guidanceWord = 15000;
  uint32_t fixTickMs = 0;              // tick time of the last whole fix
  uint8_t newFixData = 0;              // set by the reader, cleared by the guidance step
  std::atomic<uint8_t> overviewFlag{0};
  jGeoPoint guidancePosition;
  jGeoPoint predictedPosition;
  char16_t currentStreet[128] = {};    // empty when its first character is 0
  char16_t nextStreet[128] = {};
  jGeoPoint* viaPoints = nullptr;      // engine block of viaPointCount points, or null
  int32_t viaPointCount = 0;
  int32_t rerouteDistanceM = 50;       // off-route distance (SetRerouteDistance)

  // -- Drawing scales
  double textScale = 1.3;              // "TextLarge": 1.3 on, 1.0 off
  uint32_t graphOverlayFlags = 0;      // 1 one-way arrows, 2 banned turns, 4 speed symbols

  // -- Settings bytes and words (the shell loads them from the registry)
  int32_t showJams = 3;          // "ShowJams"
  uint8_t showScale = 1;         // "ShowScale"
  uint8_t viewMode = kViewPlan;  // SetViewMode
  uint8_t navPanStyle = 1;       // "NavPanStyle"
  uint8_t rerouteOption = 0;     // the stored re-route option byte
  uint8_t nextTurnMode = 0;      // "NextTurnMode"
  uint8_t spareSettingByte = 0;
  uint8_t jamsApplied = 0;       // "JamsApplyed"
  // The road directions the last jam load changed (one entry per road or direction), which the
  // jam overlay draws and the next load undoes. User-interface thread only.
  jJamSpeedList appliedJamSpeeds;
  // The roads driven during the last hour with their running sums, for the traffic reports.
  // Written by the GPS processing thread through LogDrivenRoad; read under LockPositionLog.
  jDrivenRoadLog drivenRoads;
  // The object the user selected on the map (its id), drawn highlighted; 0 = none.
  int32_t selectedObject = 0;
  uint8_t showSpeed = 1;         // "ShowSpeed"
  uint8_t useLimitsUpd = 0;      // "UseLimitsUpd"
  uint8_t arrivalOption = 1;     // read by the guidance step
  uint8_t routeLineActive = 0;   // the route line is drawn and followed, not the found route
  uint8_t mappedMemory = 0;      // "MappedMemory": base charts kept as memory images
  // "MapperDir": where road graphs are placed (heap, paging memory or a folder's files).
  std::u16string graphMemoryLocation;
  int16_t statusCanvasValue = 160;
  int16_t spareSettingWord = 0;
  int32_t approachDistM = 0;     // "ApproachDist"
  int16_t speedLimit = 0;        // "SpeedLimit"
  int32_t codePage = 0;          // of the interface texts; 0 until the shell sets 1251/1252

  // -- Jams
  uint32_t jamExpiry = 0;        // program time in seconds; 0 = no reload planned
  int32_t userJamCount = 0;      // user jam marks: segment indices (negative = backward)
  int32_t* userJamSegments = nullptr;  // engine blocks of userJamCount entries
  uint32_t* userJamTimes = nullptr;

  int32_t startupViewMode = 2;   // "DefState3D"

  // -- Message buffer: the last drawing failure until the status text shows it
  char16_t* messageBuffer = nullptr;  // engine block of kMessageBufferChars

  // -- Modes
  std::atomic<uint8_t> follow{0};  // the view follows the GPS position
  // Guidance steps that put the view on the car's position while following (0 until the map
  // first follows the car, again after a GPS reset): a frame drawn after one shows the followed
  // view, turned with the course.
  std::atomic<uint32_t> followedViews{0};
  // "Orienter": the map turns with the course. The GPS processing thread reads it while the
  // user interface may switch it.
  std::atomic<uint8_t> orienter{1};
  uint8_t night = 0;               // "Palette"
  uint8_t repaint = 0;             // the next present repaints and clears it
  uint8_t textHoriz = 0;           // "TextHoriz"
  std::atomic<uint8_t> plainDrawing{0};  // the screen level renders a whole back buffer
  std::atomic<uint8_t> pendingView{0};
  uint8_t autoZoom = 1;            // "AutoZoom"
  std::atomic<uint8_t> gpsRunning{0};
  uint8_t spareModeBytes[2] = {};
  uint8_t redrawSuppressed = 0;    // held while the camera switch moves the view

  BitmapFont* glyphFont = nullptr;  // "system.oaf"; null: text draws nothing
  uint8_t clockFlag = 0;            // "ShowDateTime"

  // -- Route ends (latitude kUnsetLatitude = unset)
  jGeoPoint routeStart{kUnsetLatitude, 0.0};
  jGeoPoint routeFinish{kUnsetLatitude, 0.0};
  double startHeadingDeg = kNoHeadingDeg;  // (-180, 180], kNoHeadingDeg = none
  int32_t routePointIndex = -1;  // shown point: -1 start, 0..count-1 via point, count finish
  // What the route being planned ends at: kRouteTargetFinish or kRouteTargetViaPoint.
  std::atomic<int32_t> routeTargetKind{1};
  uint8_t addFinishMark = 0;     // arrival at the finish leaves a "Finish" mark
  uint8_t startOutsideMap = 0;   // the last route calculation's start lay off the current map
  // The guidance step's planning state that the route-point operations reset.
  std::atomic<uint32_t> routePlannedMs{0};      // when the route was planned, 0 = not yet
  std::atomic<uint32_t> lastRerouteMs{0};
  std::atomic<int32_t> maneuverDistanceM{0};    // to the next manoeuvre
  std::atomic<int32_t> previousManeuverDistanceM{0};
  // Reloads the next frame runs (RunPendingActions): bit 0 the route, bit 1 the jams.
  std::atomic<uint8_t> pendingActions{0};

  // -- Key input
  uint16_t keyRepeatCount = 0;
  uint8_t scrolling = 0;
  uint8_t keyMode = 0;       // 0: the arrow keys pan; 1: they zoom and go back
  uint8_t shellOption = 1;   // SetShellOption
  uint8_t spareKeyByte = 0;

  // -- Drawing modes
  std::atomic<uint8_t> busy{0};    // following the GPS needs it clear
  uint8_t spareDrawByte = 0;
  std::atomic<jRerouteRequest> rerouteRequest{jRerouteRequest::kNone};
  uint8_t autoZoomLevel = 4;       // "AutoZoomScale"
  uint8_t drawingState = kDrawingIdle;
  uint8_t drawingMode = kDrawAllCharts;
  std::atomic<uint8_t> gpsValid{0};
  uint8_t spareDrawByte2 = 0;
  double autoZoomBase = 0.0;       // base scale of the follow mode, 0 = none

  // -- One drawing pass
  jBox drawingRect{-1, -1, -1, -1};  // all -1: none, the view rectangle is used
  int32_t horizonRow = 0;            // pixel row; above it the sky band
  uint8_t horizonFlag = 0;
  // Pixel row of the true horizon, at most horizonRow: the sky lies above it, distant ground
  // (haze) between it and horizonRow; the drawing rectangle's top when the horizon is above it.
  int32_t skyRow = 0;
  double sceneRotation = 0.0;        // radians, kept for the 3D scene
  double mmPerPixelX = 0.0;          // 0 until first computed
  double mmPerPixelY = 0.0;
  jSegmentValues segmentValues;
  uint16_t cellCounter = 0;
  void* drawBuffer = nullptr;        // engine block of the map pass, or null
  uint32_t drawBufferBytes = 0;
  jPoint* routeOutline = nullptr;    // engine block: the planned route's screen polyline
  int32_t routeOutlineCount = 0;
  // Extractions of the cells the last map pass drew, for a next frame of the same view.
  jDrawListCache drawListCache;

  // -- 3D
  uint8_t buildings = 0;     // building footprints are extruded
  uint8_t scene3DView = 0;   // the 3D library's scene is laid over the map
  uint32_t buildingsMs = 0;  // timings of the last 3D pass
  uint32_t totalMs = 0;
  uint32_t renderMs = 0;
  std::unique_ptr<jPerspectiveRenderer> renderer;  // may be null
  uint8_t routeOverlay = 1;  // the cell painter may draw a map set's found route

  // -- Owned by this level
  GraphicsCanvas* canvases[2] = {nullptr, nullptr};
  jRouteList* savedRoutes = nullptr;    // head of the saved-route groups
  jRouteList* flaggedRoutes = nullptr;  // head of the second list
  jWorkBuffer workBuffer;               // the label pass's switch
  jLabelList labelList;                 // placed and waiting labels (jLabelBoxes.h)
  // What the screen draws over the map (its buttons, the compass), corners inclusive, set by
  // the screen before each drawing: labels and the scale bar keep out of these boxes, and
  // labels out of the scale bar's box too while labelsClearOfScaleBar is on.
  std::vector<jBox> screenFurniture;
  bool labelsClearOfScaleBar = false;

  // What the map-table operations (jMapTableOps.h) use of this context.
  jMapHost& MapHost() { return m_mapHost; }

 private:
  // The map-table operations' view of this context: status text into the message buffer, the
  // cell-painter factory and the settings of this level.
  class MapHostAdapter final : public jMapHost {
   public:
    explicit MapHostAdapter(jDrawContext& owner) : m_owner(owner) {}
    jContext& MapContext() override { return m_owner; }
    void SetStatusText(std::u16string_view text) override;
    bool CreateCellPainter(jUpdatableChart& chart) override;
    void ClearPositionLog() override;
    bool MappedMemoryOn() const override;
    bool UseLimitsUpdOn() const override;

   private:
    jDrawContext& m_owner;
  };

  // Reverse of construction; safe on a half-built object.
  void ReleaseOwned();

  MapHostAdapter m_mapHost{*this};
};

// The global alternative interface-font flag and the face it selects ("Arial" when set, else
// "Tahoma").
bool GetAltUIFont();
void SetAltUIFont(bool on);
const char16_t* GetUIFontFace();
