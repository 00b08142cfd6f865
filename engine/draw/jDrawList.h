// The draw list of a chart: the abstract base of the cell painter. It keeps the list of the
// chart's drawable features and, once per drawing of a cell, extracts the features that touch a
// view box: their geometry is transformed from chart units into view pixels through the chart's
// jAffineTransform, every object polyline is clamped to a clip box (the view box grown by a
// small margin) so that filled areas stay closed along the box, and each feature's objects are
// gathered into one jPartBuffer. Features too small to see, outside their scale range, or of the
// classes the plain drawing leaves out are dropped before any point is transformed.
//
// Calling order: Rebuild once, right after the painter is made; then, for every drawing of the
// cell, ExtractVisible, the painter's drawing, ReleaseVisible (or KeepVisible). Between drawings
// only the object list and the maximum point count persist, unless the map pass's cache
// (jDrawListCache.h) keeps the extraction: the next ExtractVisible with the same rectangle,
// flags, chart-to-view transform, scales and margins then reuses it as it is.
//
// What one extraction holds (all engine blocks or arrays owned here, gone after ReleaseVisible):
// - feature geometry: one jPartBuffer per feature of the chart (index = feature index);
// - object cache: one jClippedObject per object record; each object is clipped at most once per
//   extraction, so features sharing an object share its clipped points;
// - point table cache: one 16-byte (x, y) entry per point of the point table, then a shared
//   area of two entries per object record for objects of at most two clipped points. An x of
//   kPointUnseen means not projected yet, kPointHidden outside the chart box or not
//   transformable;
// - clip scratch: four points per point of the longest object (the worst case of the clamp is
//   three output points per input point) after a sentinel entry;
// - work block: 144 x N bytes for the painter (N = the largest points-plus-parts count of any
//   feature buffer), with a second pointer 48 x N bytes into it. A null work block after
//   ExtractVisible means there is nothing to draw;
// - draw order: the object list's entries whose feature may draw (points, and lines and areas
//   left with points), in the list's order, so that a drawing need not walk the whole list.
//
// Runs on the painting thread under the map-table lock that the drawing pass holds; keeps no
// lock of its own.
//
// Where the members live:
//   jDrawList.cpp    construction, object list, scale limits, ExtractVisible, ReleaseVisible,
//                    AppendObject, AppendBlock, CompareCellOrder
//   jClipObject.cpp  ClipObject, ClampPoint, the segment clippers, SegmentXAtY, SegmentYAtX
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/draw/polylines/jClippedObject.h"
#include "engine/draw/painter/jPartBuffer.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/jDrawListBase.h"

class jDrawListCache;
class jUpdatableChart;
struct jAttrBlock;
struct jAttrList;
struct jAttribute;

// Flags of ExtractVisible.
inline constexpr uint32_t kExtractPlain = 0x01;   // drop classes 1651 and 1654
inline constexpr uint32_t kExtractNoClip = 0x02;  // keep every point unclamped; still cull

// Markers in the x of a point table cache entry.
inline constexpr double kPointUnseen = -2147483648.0;
inline constexpr double kPointHidden = -2147483647.0;

// Region codes of a point against a rectangle.
inline constexpr int kRegionLeft = 0x01;
inline constexpr int kRegionTop = 0x02;
inline constexpr int kRegionRight = 0x04;
inline constexpr int kRegionBottom = 0x08;

// A rectangle in view pixels as doubles: left, top, right, bottom (bounds inside).
struct jClipRect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// Crossings of the line through a and b with a horizontal line (x at y) and a vertical line
// (y at x).
double SegmentXAtY(const jPointD& a, const jPointD& b, double y);
double SegmentYAtX(const jPointD& a, const jPointD& b, double x);

// qsort comparison of two cells (jChartEntry) of a map set by their draw order, ascending.
int CompareCellOrder(const void* a, const void* b);

class jDrawList : public jDrawListBase {
 public:
  // Slots of the work block per point-plus-part, and where the second pointer starts (bytes
  // per N).
  static constexpr uint32_t kWorkBytesPerSlot = 144;
  static constexpr uint32_t kWorkSecondOffset = 48;
  static constexpr int32_t kWorkSlotsPerUnit = 6;
  // Clip-scratch points per point of the longest object.
  static constexpr uint32_t kScratchPointsPerPoint = 4;

  explicit jDrawList(jUpdatableChart* chart);

  // ---- Virtual operations, in slot order ----

  // Rebuilds the object list: the features of one object or of parts first, then those made
  // of sub-features. A painter may replace it together with ObjectAt.
  virtual void RebuildObjectList();
  // Entry i of the object list (a feature index); ObjectAt(-1) is the number of entries.
  virtual int32_t ObjectAt(int32_t i) const;
  // Frees everything an extraction holds and the object list.
  ~jDrawList() override;
  // UpdateMaxPointCount, then RebuildObjectList; 1.
  virtual int Rebuild();
  // Draws the chart into dc over the rectangle; the painter's.
  virtual void DrawCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) = 0;
  // Whether anything is drawn from the geometry of a feature of this kind (kKind... bits) and
  // attribute-list class: the extraction clips none for a feature nothing draws (the roads of a
  // routing chart, which the street charts draw), however much of it lies in the view.
  virtual bool DrawsGeometry(uint16_t /*classCode*/, uint8_t /*kind*/) const { return true; }
  // Whether anything of the chart may be drawn at the current view scale: a chart of which
  // nothing is (a routing chart's roads, which the street charts draw) is not extracted, its
  // tables of every object and feature not made. This list draws whatever it is asked for.
  virtual bool DrawsAtScale() const { return true; }

  // ---- Extraction ----

  // Builds the feature geometry for the view box (view pixels), flags kExtract...; visits the
  // features ObjectAt(0) .. ObjectAt(count - 1). True when the work block exists (there is
  // something to draw); false, with nothing made, when DrawsAtScale says nothing of the chart
  // draws at the view's scale. After a failure whatever was made is freed here or by
  // ReleaseVisible.
  bool ExtractVisible(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t flags);
  // Frees the clip scratch, the work block, the point table cache, the feature geometry and
  // the object cache; a kept extraction leaves its cache.
  void ReleaseVisible();
  // Ends a drawing: the extraction stays for the next one when it is whole and cache (may be
  // null) takes it; else it is released.
  void KeepVisible(jDrawListCache* cache);
  // The current extraction is kept by a cache.
  bool IsKept() const { return m_keeper != nullptr; }

  // ---- Scale limits (the painter's routines use them on the same attributes) ----
  // A feature shows at view scales up to its jAttrKey::kMinScale (its smallest map scale) and
  // above its kMaxScale (its largest). A value v >= 1 is a scale denominator, v < 0 is -v per
  // cent of the chart's scale, 0 sets no limit.

  bool ScaleAboveLimit(int32_t v) const;
  bool ScaleAtOrBelowLimit(int32_t v) const;
  // True for no list, or when the view scale lies outside the list's limits.
  bool HiddenByScale(const jAttrList* list) const;
  // Some list of the chart is of a class draws(class) takes and not hidden at the current scale.
  bool AnyListDrawsAtScale(bool (*draws)(uint16_t classCode)) const;
  // True when a scale-limit attribute (132 or 133) hides the feature at the view's scale; false
  // for any other key.
  bool FailsScaleLimit(const jAttribute& attribute) const;

  // Maximum point count := the largest point count of object records 1 .. count - 1.
  void UpdateMaxPointCount();

  // ---- What an extraction left (the painter's and the tests' view) ----

  jUpdatableChart* Chart() const { return m_chart; }
  // The geometry of feature i, or null outside the extraction.
  const jPartBuffer* FeatureGeometry(uint32_t feature) const;
  // Feature kinds whose geometry the extraction clips into a part buffer.
  static constexpr uint8_t kGeometryKinds = kKindSubFeatures | kKindParts | kKindObject;
  // A feature of lines or areas (kinds with geometry) the extraction left without points draws
  // nothing, whatever its class; any other feature may draw.
  bool MayDraw(uint8_t kind, uint32_t feature) const {
    if ((kind & kGeometryKinds) == 0) return true;
    const jPartBuffer* geometry = FeatureGeometry(feature);
    return geometry != nullptr && geometry->HasPoints() && geometry->Top() > 0;
  }
  // The object list's entries, in its order, whose feature may draw in the current extraction:
  // most features of a chart lie outside the view, and a drawing walks only these. Null when
  // there is no extraction or the list could not be had (walk the whole object list then).
  const std::vector<int32_t>* DrawOrder() const {
    return m_drawOrderWhole ? &m_drawOrder : nullptr;
  }
  // The clipped object i of this extraction, or null.
  const jClippedObject* ClippedObject(uint32_t object) const {
    return m_objects != nullptr && object < m_objectCount ? &m_objects[object] : nullptr;
  }
  // The projected point of the point table (x kPointUnseen / kPointHidden when not drawn), or
  // null outside the table.
  const jPointD* ProjectedPoint(uint32_t point) const {
    return m_pointCache != nullptr && point < m_pointEntries ? &m_pointCache[point] : nullptr;
  }
  int32_t MaxPointCount() const { return m_maxPointCount; }
  int32_t ObjectListCount() const { return m_objectListCount; }
  const int32_t* ObjectList() const { return m_objectList; }
  const jBox& ClipBox() const { return m_clipBox; }
  // min x, min y, max x, max y in chart units.
  const jBox& ChartBox() const { return m_chartBox; }
  double ViewScale() const { return m_viewScale; }
  double ChartScale() const { return m_chartScale; }
  void* WorkBlock() const { return m_workBlock; }
  void* WorkBlock2() const { return m_workBlock2; }
  int32_t WorkSlotCount() const { return m_workSlotCount; }
  const jPointD* ClipScratch() const { return m_clipScratch; }

 protected:
  // ---- Helpers of ExtractVisible ----

  // Clips object index once per extraction into the object cache (nothing for an object
  // clipped already, of no points, of three-value points, or of more points than the scratch
  // was sized for). Returns the shared-area cursor after the object.
  uint32_t ClipObject(uint32_t objectIndex);
  // Clamps point into box and gives its region code.
  static int ClampPoint(jPointD& point, const jClipRect& box);
  // Segment clippers for a segment P -> N whose P lies outside the box and shares no region
  // bit with N. Each writes one point (the entry point, or a box corner when the segment misses
  // the box) or two (entry and exit) to out and returns how many.
  // P beyond a vertical edge (nearX; the opposite one is farX).
  static int ClipFromSideX(const jPointD& p, const jPointD& n, int codeN, double nearX, double farX,
                           const jClipRect& box, jPointD out[2]);
  // P beyond a horizontal edge (nearY; the opposite one is farY).
  static int ClipFromSideY(const jPointD& p, const jPointD& n, int codeN, double nearY, double farY,
                           const jClipRect& box, jPointD out[2]);
  static int ClipFromTopLeft(const jPointD& p, const jPointD& n, int codeN, const jClipRect& box,
                             jPointD out[2]);
  static int ClipFromTopRight(const jPointD& p, const jPointD& n, int codeN, const jClipRect& box,
                              jPointD out[2]);
  static int ClipFromBottomLeft(const jPointD& p, const jPointD& n, int codeN, const jClipRect& box,
                                jPointD out[2]);
  static int ClipFromBottomRight(const jPointD& p, const jPointD& n, int codeN,
                                 const jClipRect& box, jPointD out[2]);
  // The clipper chosen by P's region code.
  static int ClipSegment(const jPointD& p, int codeP, const jPointD& n, int codeN,
                         const jClipRect& box, jPointD out[2]);

  // Appends one clipped object to a feature buffer (allocating it for totalPoints points and
  // partBytes of part words when it has no block yet), reversed when asked. False only when the
  // buffer could not be allocated or has no room left; nothing is then appended.
  bool AppendObject(jPartBuffer& buffer, uint64_t totalPoints, uint64_t partBytes, bool reversed,
                    const jClippedObject& object);
  // Appends the clipped objects of a block of table 1, joining objects that meet end to end
  // into one run; with splitAtGaps a gap closes the run as a part. False as AppendObject.
  bool AppendBlock(jPartBuffer& buffer, uint64_t totalPoints, uint64_t partBytes, bool reversed,
                   const jAttrBlock& block, bool splitAtGaps);

  // What a painter remembers with an extraction (its parsed styles): let go with it, and counted
  // in what a cache keeps.
  virtual void ForgetParsedStyles() const {}
  virtual uint64_t ParsedStyleBytes() const { return 0; }

  jUpdatableChart* m_chart = nullptr;
  // Per feature (m_geometryCount of them, zero-filled): 0 for no geometry, else 1 + the place of
  // its buffer in m_buffers. Only features that got points take a buffer.
  uint32_t* m_geometry = nullptr;       // engine block
  jClippedObject* m_objects = nullptr;  // engine block of m_objectCount, zero-filled
  int32_t m_maxPointCount = 0;
  int32_t* m_objectList = nullptr;  // engine block
  int32_t m_objectListCount = 0;
  int32_t m_workSlotCount = 0;
  jBox m_clipBox;                    // view pixels
  jBox m_chartBox;                   // chart units: min x, min y, max x, max y
  void* m_workBlock = nullptr;       // engine block
  void* m_workBlock2 = nullptr;      // into m_workBlock
  jPointD* m_pointCache = nullptr;   // engine block
  jPointD* m_clipScratch = nullptr;  // engine block; entry 0 is the sentinel
  double m_viewScale = 0.0;
  double m_chartScale = 0.0;
  // Cleared when an allocation of the extraction failed and some geometry is missing.
  bool m_extractionWhole = true;

 private:
  // Extraction state: array sizes, cursors and the boxes used while extracting.
  bool AllocateExtraction();
  // The feature looked at, or null when the chart has none of that index.
  const jFeature* ExtractFeature(uint32_t feature, uint32_t flags);
  void ExtractPointFeature(uint32_t point);
  void ExtractObjectFeature(jPartBuffer& buffer, uint8_t kind, uint32_t object);
  void ExtractPartsFeature(jPartBuffer& buffer, uint8_t kind, uint32_t block);
  void ExtractCompositeFeature(jPartBuffer& buffer, uint8_t kind, uint32_t block);
  // Clips every object a block of table 1 names and returns the sum of their clipped counts.
  uint64_t ClipBlockObjects(const jAttrBlock& block);
  // The clipped count of a table-2 word's object, or of the objects of its block.
  uint64_t ClippedCountOfWord(uint32_t word);
  bool OverlapsCull(const jBox& bounds) const;
  // The chart box feature's extraction first tests against the cull box; the whole range for a
  // feature tested otherwise (points) or not at all.
  jBox FeatureCullBox(uint32_t feature) const;
  // Fills m_featureBoxes; without memory there are none and every feature is looked at.
  void MakeFeatureBoxes();
  void SizeWorkBlock();
  // Bytes the current extraction holds.
  uint64_t ExtractionBytes() const;

  // Everything an extraction's result depends on besides the chart's stored records.
  struct Key {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t flags = 0;
    int32_t margin = 0, bottomMargin = 0;
    const void* transform = nullptr;
    double coefficients[8] = {};
    double viewScale = 0.0, chartScale = 0.0;
    bool operator==(const Key&) const = default;
  };
  Key m_key;
  jDrawListCache* m_keeper = nullptr;  // the cache that keeps this extraction, or null
  uint64_t m_keptBytes = 0;

  uint32_t m_geometryCount = 0;
  // Per feature index, made by the second extraction of a draw list and kept until Rebuild:
  // FeatureCullBox. A later extraction, most often of a strip a drag uncovered, passes over
  // the features whose box misses its cull box without reading their records. The first
  // extraction (a cold frame) does without, so it costs that frame nothing.
  jBox* m_featureBoxes = nullptr;  // engine block
  uint32_t m_featureBoxCount = 0;
  uint32_t m_extractions = 0;      // since Rebuild, kept extractions reused not counted
  // The buffers of the features with geometry, in blocks of kBuffersPerBlock.
  static constexpr uint32_t kBuffersPerBlock = 256;
  std::vector<std::unique_ptr<jPartBuffer[]>> m_buffers;
  uint32_t m_bufferCount = 0;
  // Blocks the clipped points of objects longer than the shared area are carved from.
  std::vector<void*> m_pointBlocks;  // engine blocks
  jPointD* m_pointBlockNext = nullptr;
  uint64_t m_pointBlockLeft = 0;    // points
  uint64_t m_pointBlockBytes = 0;   // of all blocks
  // Room for count clipped points in the blocks, or null.
  jPointD* TakeClippedPoints(uint32_t count);
  // A buffer for feature (which has none yet), or null.
  jPartBuffer* NewFeatureBuffer(uint32_t feature);
  // Whether an attribute list's scale limits hide its features at the extraction's scale, by
  // list reference (0 not known yet, then 1 + hidden): many features share a list, and finding
  // the limits among its attributes was a tenth of a first frame.
  std::vector<uint8_t> m_listHidden;
  // HiddenByScale of the list of reference ref (not 0), remembered for the extraction.
  bool ListHiddenByScale(uint32_t ref, const jAttrList* list);
  // DrawOrder() of the current extraction, valid while m_drawOrderWhole.
  std::vector<int32_t> m_drawOrder;
  bool m_drawOrderWhole = false;
  uint32_t m_objectCount = 0;
  uint32_t m_pointEntries = 0;   // point entries before the shared area
  uint32_t m_sharedCursor = 0;   // entries of the point table cache in use
  uint32_t m_cacheEntries = 0;   // all entries of the point table cache
  uint32_t m_scratchPoints = 0;  // entries of the clip scratch after the sentinel
  jBox m_cullBox;
  jClipRect m_clipRect;
  double m_ratioX = 1.0;  // chart units per pixel
  double m_ratioY = 1.0;
};
