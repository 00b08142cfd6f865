// The base level of the engine context. The context is one object built in five levels, each a
// class deriving from the one before: jContext -> jDrawContext -> jScreenContext -> jGPSContext
// -> OrtaviaContext. Every other part of the program reaches the engine through its virtual
// operations, so an upper level can add drawing, locking and redrawing around any of them.
//
// This level owns:
// - the view: a Mercator projection that maps latitude and longitude to the screen's pixels,
//   always anchored at pixel (0, 0), with its scale limits and a history of the last 20 views;
// - the map table of known maps and their open map sets;
// - the chain of open charts, whose transforms follow every change of view (charts put
//   themselves in and take themselves out; the context deletes those left at its end);
// - the point lists (marks, found points, bookmarks, recent destinations, favourites);
// - defaults that the drawing, guidance and shell levels read.
//
// The operations that need the screen or the GPS (the locks and the program folder) are pure
// here and filled by the upper levels. jContext takes no lock itself: callers on other threads
// take LockView around view changes and LockMapData around the map table. The lock order is
// drawing lock -> view -> map table -> route -> trail -> position log.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/jMapTable.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/points/jPointLabel.h"
#include "engine/core/points/jPointList.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/core/jTypes.h"
#include "engine/core/points/jViewHistory.h"

class jChartSet;
class jChartSetBase;
class jOpenChart;
class jRouter;
class jUpdatableChart;

// Scale limits of the view (scale denominators).
inline constexpr double kMinViewScale = 1000.0;
inline constexpr double kMaxViewScale = 1e9;

// Values this level only stores; the drawing, guidance and shell levels read and change them.
struct jContextDefaults {
  // Turn settings "Cross2Left", "Cross2Right", "Cross2Forward", "Cross2UTurn".
  int16_t cross2Left = 12;
  int16_t cross2Right = 4;
  int16_t cross2Forward = 2;
  int16_t cross2UTurn = 255;
  uint8_t routeMode[3] = {};
  int32_t guidanceWords[2] = {};
  double slowSpeedMps = 30.0 / 3.6;
  double fastSpeedMps = 50.0 / 3.6;
  double guidanceFactor = 1.0;
  // The two speeds again in whole km/h; guidance reads the first as its turn threshold.
  int16_t turnThreshold = 30;
  int16_t secondThreshold = 50;
  int16_t warnTimeS = 3;  // setting "WarnTime"
  uint8_t routeEndKind = 1;
  uint8_t guidanceFlag = 0;
  uint8_t spareByte = 0;
  int16_t spareWords[3] = {};
  int32_t spareLong = 1;
};

class jContext {
 public:
  // Builds the view at scale 100000 over latitude 0, longitude 0 for a display with the given
  // pixels per millimetre; the view has no size until SetViewSize.
  explicit jContext(double pixelsPerMm);
  jContext(const jContext&) = delete;
  jContext& operator=(const jContext&) = delete;

  // ---- Virtual operations, in slot order ----

  // Hook of the drawing level, which links route edges in it; 0 here.
  virtual int LinkRouteEdges(int32_t firstEdge, int32_t secondEdge);
  // Called when a map set's charts were released (the shell fills it); nothing here.
  virtual void OnMapChanged();
  // Hook of the shell; 1 here.
  virtual int ShellHook();
  // A cache or user file at path could not be written (a full disk, most often); the drawing
  // level tells the user, since the error log may be lost with it. Nothing here.
  virtual void OnFileNotSaved(std::u16string_view path);
  // Frees the map table, the point lists, every chart still in the chain and the projection.
  virtual ~jContext();

  // Sets the view: scale (0 = keep; otherwise clamped to the scale limits), the geographic
  // point to show (null = the current anchor point; with scale 0 nothing to do) and the pixel
  // it is to appear at (null = the top-left pixel). True when the view changed; the view it
  // replaced is then recorded in the history (while the history flag is set).
  virtual bool SetView(double scale, const jGeoPoint* point, const jPoint* anchor);
  // Goes back to the view recorded last; false when the history is empty.
  virtual bool ViewBack();
  // Fits the geographic box with corners (lat1, lon1) and (lat2, lon2) into the view, its
  // centre at the view's centre, the scale multiplied by factor. False for a view of no size.
  virtual bool ZoomToRect(double lat1, double lon1, double lat2, double lon2, double factor);
  // Fits a pixel rectangle (corners in any order) into the view, its top-left corner becoming
  // the view's. False, with nothing changed, for a view of no width or height or when the new
  // scale would leave the scale limits.
  virtual bool ZoomToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double factor);
  // Centre the middle of one edge of the view: half a view in that direction.
  virtual bool PanLeft();
  virtual bool PanUp();
  virtual bool PanRight();
  virtual bool PanDown();
  // One step along the zoom ladder; false when there is no step.
  virtual bool ZoomIn();
  virtual bool ZoomOut();
  virtual bool CenterOnMapPoint(double latitude, double longitude);
  virtual bool CenterOnScreenPoint(int32_t x, int32_t y);
  // Shows the current map's catalog extent, or with no maps known the first open chart's box.
  virtual bool ShowWholeMap();
  // A named event ("NewRoute", prompt words...); flag 1 when more words of it follow. Nothing
  // follows from it at any level.
  virtual void OnNamedEvent(const char16_t* name, int flag);
  // Path of the map file that holds the map set; null here.
  virtual const char16_t* GetMapName(const jChartSet* mapSet) const;
  // Sets the scale and keeps the point at the view's centre where it is.
  virtual bool SetScale(double scale);
  // The view rectangle in pixels: (0, 0, width - 1, height - 1).
  virtual jBox GetViewRect() const;
  virtual double GetRotation() const;  // radians
  // Turns the view (in whole degrees) about pixel (x, y), which keeps its geographic point.
  // True when the view or the rotation changed.
  virtual bool SetRotation(int32_t x, int32_t y, double radians);
  // Whether the cell painter may fill areas with patterns; 1 here (the shell asks the user's
  // setting).
  virtual int AllowPatternFill() const;
  // A small distance in pixels: 1.5 map millimetres, rounded.
  virtual int32_t ScaledUnit() const;
  // The program folder followed by fileName.
  virtual std::u16string GetModulePath(std::u16string_view fileName) const = 0;
  // The context's locks. flag 1 enters the lock, flag 0 leaves it; non-zero when done. Each is
  // recursive. Map table and charts; view; GPS trail; position log; road graph and route.
  virtual int LockMapData(int flag) = 0;
  virtual int LockView(int flag) = 0;
  virtual int LockTrail(int flag) = 0;
  virtual int LockPositionLog(int flag) = 0;
  virtual int LockRoute(int flag) = 0;

  // ---- View ----

  // The geographic point under a pixel.
  bool ScreenToGeo(double x, double y, double& latitude, double& longitude) const;
  // The pixel of a geographic point, rounded; false when it lies outside the 32-bit range.
  bool GeoToScreen(double latitude, double longitude, jPoint& pixel) const;
  // The pixel of a geographic point, unrounded.
  bool ProjectForward(double latitude, double longitude, jPointD& pixel) const;
  double Scale() const;
  double PixelsPerMm() const;
  // Sets the view's pixel box to (0, 0, width - 1, height - 1), keeping the top-left point.
  // True, and the view-changed flag set, when the box differs from the old one.
  bool SetViewSize(int32_t width, int32_t height);
  // As SetViewSize, but the point at the view's centre stays at the centre, as a window
  // resize wants. Not recorded in the history.
  bool ResizeView(int32_t width, int32_t height);
  // The geographic box of the view.
  jGeoBox GetViewExtent() const;
  const jMercatorProjection& ViewProjection() const { return *m_projection; }
  jMercatorProjection& ViewProjection() { return *m_projection; }

  void ClearViewHistory() { m_history.Clear(); }
  bool HasViewHistory() const { return !m_history.IsEmpty(); }
  const jViewHistory& ViewHistory() const { return m_history; }

  // Set by every change of view, a changed view size and a chart's attachment; the drawing
  // level reads and clears it. Any thread may touch it.
  bool ViewChanged() const { return m_viewChanged.load(); }
  void SetViewChanged(bool changed) { m_viewChanged.store(changed); }
  // When set, every change of view makes the scale true at the view's centre.
  bool TrueScale() const { return m_trueScale; }
  void SetTrueScale(bool on) { m_trueScale = on; }
  // When set, changes of view are recorded in the history.
  bool HistoryEnabled() const { return m_historyEnabled; }
  void SetHistoryEnabled(bool on) { m_historyEnabled = on; }
  double MinScale() const { return m_minScale; }
  double MaxScale() const { return m_maxScale; }

  // ---- Maps and charts ----

  jMapTable& MapTable() { return m_mapTable; }
  const jMapTable& MapTable() const { return m_mapTable; }
  // Frees every entry from the last; the table is empty afterwards.
  void ClearMapTable();
  // The map set of the current map-table entry, or null.
  jChartSetBase* CurrentChartSet() const;
  // The road graph inside a map set, or null for null.
  static jRouter* RouterOf(jChartSetBase* mapSet);
  // True when the current map set has an archive (open, or closed to be reopened), or a chart
  // is attached.
  bool HasMapData() const;
  // Releases charts of every map set, from the last entry to the first (flags: kUnload...);
  // the number released. With kUnloadFlaggedCharts the further map is forgotten (index -1)
  // and OnMapChanged is called when its entry is passed. The view-changed flag is left as it
  // was, though detaching charts sets it.
  int UnloadCharts(int flags);
  // Reads a map-information text file into the current map set when that has an archive,
  // else into mapSet; 1 when a record was added or replaced.
  int AddMapInfoText(jChartSetBase* mapSet, std::u16string_view path);

  // Appends a chart to the chain of open charts; false when it is in a chain already.
  bool AddOpenChart(jOpenChart* chart);
  // Takes a chart out of the chain; false when it is not in this context's chain.
  bool RemoveOpenChart(jOpenChart* chart);
  jOpenChart* FirstOpenChart() const { return m_firstChart; }

  // ---- Point lists ----

  jPointList& Marks() { return m_marks; }
  jPointList& FoundPoints() { return m_foundPoints; }
  jPointList& Bookmarks() { return m_bookmarks; }
  jPointList& RecentPoints() { return m_recentPoints; }
  jPointList& Favorites() { return m_favorites; }
  jPointList& ExtraPoints() { return m_extraPoints; }
  const jPointList& Marks() const { return m_marks; }
  const jPointList& FoundPoints() const { return m_foundPoints; }
  const jPointList& Bookmarks() const { return m_bookmarks; }
  const jPointList& RecentPoints() const { return m_recentPoints; }
  const jPointList& Favorites() const { return m_favorites; }
  const jPointList& ExtraPoints() const { return m_extraPoints; }

  // Marks, found points and bookmarks as the map and the search screens handle them. A new
  // node goes to the head of its list; a null name is shown as "...".
  jPointNode* AddMark(double latitude, double longitude, const char16_t* name);
  jPointNode* AddFoundPoint(double latitude, double longitude, const char16_t* name);
  // A mark that refers to a chart object rather than a position.
  jPointNode* AddMarkObject(jChart* chart, uint32_t objectRef);
  int RemoveMark(jPointNode* node) { return m_marks.Remove(node); }
  int RemoveFoundPoint(jPointNode* node) { return m_foundPoints.Remove(node); }
  void ClearFoundPoints() { m_foundPoints.Clear(); }
  // Removes the object marks of chart (of every chart for null); true when any went.
  bool RemoveObjectMarks(const jChart* chart);
  // Removes every mark and unflags every bookmark; true when anything changed.
  bool ClearMarks();
  bool HasMarks() const;
  // A bookmark named by the local date and time.
  jPointNode* AddBookmark(double latitude, double longitude);
  // Pushes a destination onto a recent-destinations list (jPointList::PushRecent), named by the
  // point labeller: its address on chart (may be null) when one is found, else the current
  // map's title and the local time. False when the node cannot be allocated.
  bool AddRecentPoint(double latitude, double longitude, jPointList& recent,
                      const jUpdatableChart* chart);
  // The labeller of AddRecentPoint; the drawing level installs the address lookup
  // (MakePointLabel). Null restores the default, the local time alone.
  void SetPointLabeller(jPointLabeller labeller) { m_pointLabeller = labeller; }
  jPointLabeller PointLabeller() const { return m_pointLabeller; }
  // The three point-list files, in the interface code page. Loading gives 1 when read or when
  // the file does not exist; saving gives 1 when the whole file was written.
  int LoadBookmarks(std::u16string_view path);
  int LoadRecentPoints(std::u16string_view path);
  int LoadFavorites(std::u16string_view path);
  int SaveBookmarks(std::u16string_view path);
  int SaveRecentPoints(std::u16string_view path);
  int SaveFavorites(std::u16string_view path);

  // ---- Defaults of the upper levels ----

  jContextDefaults& Defaults() { return m_defaults; }
  const jContextDefaults& Defaults() const { return m_defaults; }
  // Turn threshold 30 and 50, warning time value; route-end kind 1 and the guidance flag.
  void InitGuidanceDefaults(int16_t warnTimeS, uint8_t flag);
  // Stores the turn settings "Cross2Left", "Cross2Right", "Cross2Forward", "Cross2UTurn"; a
  // negative value leaves its setting as it is.
  void SetTurnSettings(int16_t left, int16_t right, int16_t forward, int16_t uTurn);

 private:
  // Saves one point list; a failure is handed to OnFileNotSaved.
  int SavePoints(std::u16string_view path, const jPointList& list);
  // Shifts the view by whole turns of longitude until its west edge lies within [-pi, pi].
  void WrapLongitude();
  void RebuildChartTransforms();
  // The middle pixel of the view rectangle, halves rounded up.
  jPoint ViewCentrePixel() const;
  void ResetPixelBox();

  std::unique_ptr<jMercatorProjection> m_projection;
  jViewHistory m_history;
  std::atomic<bool> m_viewChanged{true};
  bool m_trueScale = false;
  bool m_historyEnabled = true;
  jOpenChart* m_firstChart = nullptr;
  jPointList m_marks;
  jPointList m_foundPoints;
  jPointList m_bookmarks;
  jPointList m_recentPoints;
  jPointList m_favorites;
  jPointList m_extraPoints;
  double m_minScale = kMinViewScale;
  double m_maxScale = kMaxViewScale;
  jContextDefaults m_defaults;
  jMapTable m_mapTable;
  jPointLabeller m_pointLabeller = nullptr;
};
