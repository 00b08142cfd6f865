/*
 * Builds, for one view of a chart, the visible geometry of the chart's features and the order to
 * draw them in. RebuildObjectList fixes which features are walked and in what order, and Rebuild
 * resets everything that depends on the chart. ExtractVisible reuses a kept extraction whose Key
 * matches; otherwise it derives clip and cull boxes and allocates per-extraction arrays through
 * AllocateExtraction. It then clips and gathers each listed feature's objects into part buffers
 * through the Extract*Feature and Append* helpers, and sizes a work block whose presence marks a
 * complete extraction. KeepVisible hands such an extraction to a cache, and ReleaseVisible frees
 * every per-extraction block.
 */
#include "engine/draw/jDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jDrawListCache.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace draw_list {

// Tag passed with __LINE__ to every allocation and free in this file.
constexpr char kAllocName[] = "jDrawList";

// Written as a difference because 2147483648 alone is not an int literal.
constexpr int32_t kInt32Min = -2147483647 - 1;
constexpr int32_t kInt32Max = 2147483647;
// Covers every int32 coordinate; a box set to it never culls or clips anything.
constexpr jBox kWholeRange{kInt32Min, kInt32Min, kInt32Max, kInt32Max};

// The sentinel before the clip scratch's output.
constexpr jPointD kScratchSentinel{-2147483648.0, -2147483648.0};

// Clamps a widened coordinate back into int32, e.g. left -2147483600 minus a margin of 100 gives
// kInt32Min rather than wrapping.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, kInt32Min, kInt32Max));
}

// Points of one block of clipped points; a longer object gets a block of its own size.
constexpr uint64_t kClippedBlockPoints = 4096;

// The geometry of a feature the extraction left without any.
const jPartBuffer kNoGeometry;

// A zero-filled array of count (at least one) entries of size bytes: a large one comes as
// fresh pages from the system, which cost nothing until an entry on them is touched.
template <typename T>
T* ZeroedArray(uint32_t count) {
  // The memory gets no constructor or destructor and goes back with jFree, so only trivially
  // destructible entries fit.
  static_assert(std::is_trivially_destructible_v<T>);
  // A count of zero still asks for one entry, so a null result can only mean the allocation
  // failed.
  return static_cast<T*>(jCalloc(std::max<uint32_t>(count, 1), sizeof(T), kAllocName, __LINE__));
}

// Bytes of count entries of size, or 0 when that does not fit 32 bits.
uint32_t BlockBytes(uint64_t count, uint64_t size) {
  // The division avoids overflow in count * size; e.g. size 16 allows at most 268435455 entries,
  // and count 268435456 gives 0, as does count 0.
  if (count == 0 || count > UINT32_MAX / size) return 0;
  return static_cast<uint32_t>(count * size);
}

}  // namespace draw_list

// Comparator in qsort form: negative, zero or positive as entry a's drawOrder is below, equal to
// or above entry b's, giving ascending draw order.
int CompareCellOrder(const void* a, const void* b) {
  const auto* cellA = static_cast<const jChartEntry*>(a);
  const auto* cellB = static_cast<const jChartEntry*>(b);
  return static_cast<int>(cellA->drawOrder) - static_cast<int>(cellB->drawOrder);
}

// Nothing is read from the chart here; the object list and point maximum come from Rebuild.
jDrawList::jDrawList(jUpdatableChart* chart) : m_chart(chart) {}

jDrawList::~jDrawList() {
  // Also detaches the list from any cache that keeps its extraction.
  ReleaseVisible();
  if (m_objectList != nullptr) jFree(m_objectList, draw_list::kAllocName, __LINE__);
  m_objectList = nullptr;
  m_objectListCount = 0;
  if (m_featureBoxes != nullptr) jFree(m_featureBoxes, draw_list::kAllocName, __LINE__);
  m_featureBoxes = nullptr;
}

// ---- Object list ----

void jDrawList::RebuildObjectList() {
  // Feature 0 is never listed, so the list holds at most featureCount - 1 indices; features whose
  // kind has none of the sub-feature, parts or object bits are left out.
  if (m_objectList != nullptr) jFree(m_objectList, draw_list::kAllocName, __LINE__);
  m_objectList = nullptr;
  m_objectListCount = 0;
  if (m_chart == nullptr) return;
  const uint32_t featureCount = m_chart->FeatureCount();
  const uint32_t bytes =
      draw_list::BlockBytes(featureCount > 0 ? featureCount - 1 : 0, sizeof(int32_t));
  // A chart with 0 or 1 features gives 0 bytes and no list; indices must also fit the int32
  // entries.
  if (bytes == 0 || featureCount - 1 > static_cast<uint32_t>(draw_list::kInt32Max)) return;
  m_objectList = static_cast<int32_t*>(jAlloc(bytes, draw_list::kAllocName, __LINE__));
  if (m_objectList == nullptr) return;
  // Features of one object or of parts first, then those made of sub-features; within a group
  // the order is descending by index.
  for (int pass = 0; pass < 2; ++pass) {
    // Unsigned loop that stops once n reaches 0. E.g. features 1 to 4 with only 2 composite give
    // the list 4, 3, 1, 2.
    for (uint32_t n = featureCount - 1; n >= 1; --n) {
      const uint8_t kind = m_chart->Feature(n)->Kind();
      const bool composite = (kind & kKindSubFeatures) != 0;
      const bool simple = !composite && (kind & (kKindParts | kKindObject)) != 0;
      if (pass == 0 ? simple : composite)
        m_objectList[m_objectListCount++] = static_cast<int32_t>(n);
    }
  }
}

int32_t jDrawList::ObjectAt(int32_t i) const {
  // -1 asks for the length; any other index out of range gives 0, which callers treat as no
  // feature.
  if (i == -1) return m_objectListCount;
  if (i < 0 || i >= m_objectListCount || m_objectList == nullptr) return 0;
  return m_objectList[i];
}

// Always returns 1. The boxes are freed and m_extractions cleared, so the first extraction after a
// rebuild makes no feature boxes.
int jDrawList::Rebuild() {
  ReleaseVisible();  // a kept extraction belongs to the old object list
  if (m_featureBoxes != nullptr) jFree(m_featureBoxes, draw_list::kAllocName, __LINE__);
  m_featureBoxes = nullptr;
  m_featureBoxCount = 0;
  m_extractions = 0;
  UpdateMaxPointCount();
  RebuildObjectList();
  return 1;
}

// Object 0 is skipped; the largest point count sizes the clip scratch in AllocateExtraction.
void jDrawList::UpdateMaxPointCount() {
  m_maxPointCount = 0;
  if (m_chart == nullptr) return;
  const uint32_t objectCount = m_chart->ObjectCount();
  for (uint32_t i = 1; i < objectCount; ++i) {
    const int32_t count = static_cast<int32_t>(m_chart->Object(i)->PointCount());
    if (count > m_maxPointCount) m_maxPointCount = count;
  }
}

// ---- Scale limits ----

bool jDrawList::ScaleAboveLimit(int32_t v) const {
  // A positive limit is an absolute scale and 0 means no limit. A negative one is a percentage of
  // the chart scale: v = -200 with chart scale 50000 gives 100000, so this is true once the view
  // scale exceeds 100000.
  if (v >= 1) return m_viewScale > v;
  if (v == 0) return false;
  return v * m_chartScale * -0.01 < m_viewScale;
}

bool jDrawList::ScaleAtOrBelowLimit(int32_t v) const {
  // The complement of ScaleAboveLimit for the same limit, except that 0 is false in both.
  if (v >= 1) return m_viewScale <= v;
  if (v == 0) return false;
  return v * m_chartScale * -0.01 >= m_viewScale;
}

// Reads a single attribute: a minimum scale fails above its limit, a maximum scale fails at or
// below it, and any other key never fails.
bool jDrawList::FailsScaleLimit(const jAttribute& attribute) const {
  switch (attribute.Key()) {
    case jAttrKey::kMinScale: return ScaleAboveLimit(attribute.IntValue());
    case jAttrKey::kMaxScale: return ScaleAtOrBelowLimit(attribute.IntValue());
    default:
      return false;
  }
}

// A missing list, or no chart, counts as hidden.
bool jDrawList::HiddenByScale(const jAttrList* list) const {
  if (list == nullptr || m_chart == nullptr) return true;
  if (const jAttribute* upTo = list->Find(jAttrKey::kMinScale, *m_chart)) {
    if (ScaleAboveLimit(upTo->IntValue())) return true;
  }
  if (const jAttribute* above = list->Find(jAttrKey::kMaxScale, *m_chart)) {
    if (ScaleAtOrBelowLimit(above->IntValue())) return true;
  }
  return false;
}

// Dereferences m_chart without a check, so it needs a chart; true on the first list that draws its
// class and is not hidden at the current scale.
bool jDrawList::AnyListDrawsAtScale(bool (*draws)(uint16_t classCode)) const {
  const uint32_t count = m_chart->AttrListCount();
  for (uint32_t i = 0; i < count; ++i) {
    const jAttrList* list = m_chart->AttrList(i);
    if (list != nullptr && draws(list->ClassCode()) && !HiddenByScale(list)) return true;
  }
  return false;
}

// Memo by list reference: 0 not yet known, 1 shown, 2 hidden. A reference past the table,
// including every one when the table could not be allocated, is tested afresh each call.
bool jDrawList::ListHiddenByScale(uint32_t ref, const jAttrList* list) {
  if (ref >= m_listHidden.size()) return HiddenByScale(list);
  uint8_t& known = m_listHidden[ref];
  if (known == 0) known = static_cast<uint8_t>(1 + (HiddenByScale(list) ? 1 : 0));
  return known == 2;
}

// ---- Extraction ----

bool jDrawList::ExtractVisible(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               uint32_t flags) {
  // Needs a loaded chart with a transform, a chart projection and a view projection; without them
  // any kept extraction is dropped and the call fails.
  const jAffineTransform* transform =
      m_chart != nullptr && m_chart->IsLoaded() ? m_chart->Transform() : nullptr;
  const jMercatorProjection* chartProjection =
      transform != nullptr ? m_chart->Projection() : nullptr;
  if (transform == nullptr || chartProjection == nullptr ||
      transform->ViewProjection() == nullptr) {
    ReleaseVisible();
    return false;
  }
  const jMercatorProjection& view = *transform->ViewProjection();

  // The margin keeps line caps and symbol edges at the view's border; the bottom one follows
  // the context, which caps it in the tilted view.
  const int32_t margin = RoundToInt(1.5 * view.PixelsPerMm());
  const jContext* context = m_chart->Context();
  const int32_t bottomMargin = context != nullptr ? context->ScaledUnit() : margin;

  // Holds everything the extraction depends on: rectangle, flags, margins, transform identity and
  // coefficients, and both scales.
  const Key key{left,
                top,
                right,
                bottom,
                flags,
                margin,
                bottomMargin,
                transform,
                {transform->A(), transform->B(), transform->C(), transform->D(), transform->InvA(),
                 transform->InvB(), transform->InvC(), transform->InvD()},
                view.Scale(),
                chartProjection->Scale()};
  // A kept extraction of the same view is what this one would build.
  if (m_keeper != nullptr && m_workBlock != nullptr && key == m_key) return true;
  // A drawing that was not released gives its memory back first.
  ReleaseVisible();
  // Set before DrawsAtScale, since every scale test reads them.
  m_viewScale = view.Scale();
  m_chartScale = chartProjection->Scale();
  // Fails with nothing extracted; the previous extraction was released just above.
  if (!DrawsAtScale()) return false;
  // Post-increment: the first extraction after Rebuild skips the boxes, and the next one without
  // boxes computes them for all features.
  if (m_featureBoxes == nullptr && m_extractions++ > 0) MakeFeatureBoxes();
  m_key = key;
  // Cleared by any buffer that cannot be allocated; KeepVisible refuses an extraction that is not
  // whole.
  m_extractionWhole = true;
  // The scale may have changed: what the lists' limits hide is found again. Without room the
  // limits are read for every feature, as they always may be.
  try {
    // One more entry than lists, so references 0 to AttrListCount index the table.
    m_listHidden.assign(size_t{m_chart->AttrListCount()} + 1, 0);
  } catch (const std::bad_alloc&) {
    m_listHidden = {};
  }

  // The view rectangle widened by the side margins and by the bottom margin, each saturated to
  // int32.
  m_clipBox = {draw_list::Saturate(int64_t{left} - margin),
               draw_list::Saturate(int64_t{top} - margin),
               draw_list::Saturate(int64_t{right} + margin),
               draw_list::Saturate(int64_t{bottom} + bottomMargin)};

  jPointD min;
  jPointD max;
  // The clip box is mapped back to chart units, and the ratios are chart units per pixel: a span
  // of 40000 over 800 pixels gives 50, so an object 80 units wide counts as 1.6 pixels.
  if (transform->InverseBox(m_clipBox.left, m_clipBox.top, m_clipBox.right, m_clipBox.bottom, min,
                            max)) {
    const double width = std::fabs(static_cast<double>(m_clipBox.left) - m_clipBox.right);
    const double height = std::fabs(static_cast<double>(m_clipBox.top) - m_clipBox.bottom);
    m_ratioX = std::fabs(max.x - min.x) / (width > 0.0 ? width : 1.0);
    m_ratioY = std::fabs(max.y - min.y) / (height > 0.0 ? height : 1.0);
    m_chartBox = {RoundToInt(min.x), RoundToInt(min.y), RoundToInt(max.x), RoundToInt(max.y)};
  } else {
    // Without an inverse, nothing is culled and one chart unit counts as one pixel.
    m_ratioX = 1.0;
    m_ratioY = 1.0;
    m_chartBox = draw_list::kWholeRange;
  }
  // A degenerate view gives ratios of 0: every feature then passes the size tests.
  if (!(m_ratioX > 0.0)) m_ratioX = 1.0;
  if (!(m_ratioY > 0.0)) m_ratioY = 1.0;

  // On failure AllocateExtraction has already released what it took.
  if (!AllocateExtraction()) return false;

  // Kept before the no-clip flag widens the clip boxes, so culling still uses the view's chart
  // area.
  m_cullBox = m_chartBox;
  if ((flags & kExtractNoClip) != 0) {
    m_clipBox = draw_list::kWholeRange;
    m_chartBox = draw_list::kWholeRange;
  }
  m_clipRect = {static_cast<double>(m_clipBox.left), static_cast<double>(m_clipBox.top),
                static_cast<double>(m_clipBox.right), static_cast<double>(m_clipBox.bottom)};

  // The draw order is gathered backwards with the walk. A feature's points are final once it is
  // extracted: the object list names each feature once, and each writes only its own buffer.
  const int32_t count = ObjectAt(-1);
  m_drawOrder.clear();
  m_drawOrderWhole = false;
  // Without room for the draw order, extraction still proceeds, only no order is gathered. With
  // the reserve made, at most count entries are pushed, so push_back never reallocates.
  try {
    m_drawOrder.reserve(static_cast<size_t>(std::max(count, 0)));
    m_drawOrderWhole = true;
  } catch (const std::bad_alloc&) {
    m_drawOrder = {};
  }
  // Null on the first extraction after Rebuild or when MakeFeatureBoxes could not allocate; the
  // per-kind overlap tests then do the culling.
  const jBox* boxes = m_featureBoxes;
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t feature = ObjectAt(i);
    if (feature <= 0) continue;
    // Such a feature would fail the same test further in, having got no geometry.
    if (boxes != nullptr && static_cast<uint32_t>(feature) < m_featureBoxCount &&
        !OverlapsCull(boxes[feature])) {
      continue;
    }
    // ExtractFeature returns the feature even when it skipped it; MayDraw decides whether it
    // enters the draw order.
    const jFeature* f = ExtractFeature(static_cast<uint32_t>(feature), flags);
    if (f != nullptr && m_drawOrderWhole && MayDraw(f->Kind(), static_cast<uint32_t>(feature))) {
      m_drawOrder.push_back(feature);
    }
  }
  // Reversing the backwards walk restores the object list's order.
  std::reverse(m_drawOrder.begin(), m_drawOrder.end());
  // Releases the unused reserve, which ExtractionBytes would otherwise count through capacity().
  m_drawOrder.shrink_to_fit();
  // The work block is sized by the largest buffer just built; its allocation is what makes the
  // call succeed.
  SizeWorkBlock();
  return m_workBlock != nullptr;
}

bool jDrawList::AllocateExtraction() {
  const uint32_t objectCount = m_chart->ObjectCount();
  const uint32_t pointCount = m_chart->PointCount();
  const uint32_t featureCount = m_chart->FeatureCount();

  // Zero-filled, so every object record starts with a count of 0 and null points.
  m_objects = draw_list::ZeroedArray<jClippedObject>(objectCount);
  if (m_objects == nullptr) return false;
  m_objectCount = objectCount;

  // Point entries, then two shared entries per object record; never empty, so a null block
  // always means a failure.
  const uint64_t entries = uint64_t{pointCount} + 2ull * objectCount;
  const uint32_t cacheBytes =
      draw_list::BlockBytes(std::max<uint64_t>(entries, 1), sizeof(jPointD));
  m_pointCache = cacheBytes != 0
                     ? static_cast<jPointD*>(jAlloc(cacheBytes, draw_list::kAllocName, __LINE__))
                     : nullptr;
  if (m_pointCache == nullptr) {
    ReleaseVisible();
    return false;
  }
  m_cacheEntries = static_cast<uint32_t>(std::max<uint64_t>(entries, 1));
  m_pointEntries = pointCount;
  m_sharedCursor = pointCount;
  // Only point entries start as unseen; the shared entries are left as allocated.
  for (uint32_t i = 0; i < pointCount; ++i) m_pointCache[i] = {kPointUnseen, 0.0};

  if (m_maxPointCount > 0) {
    // Sized by the longest object; entry 0 holds the sentinel, so m_scratchPoints excludes it.
    const uint64_t scratchEntries = uint64_t{kScratchPointsPerPoint} * m_maxPointCount;
    const uint32_t scratchBytes = draw_list::BlockBytes(scratchEntries, sizeof(jPointD));
    m_clipScratch =
        scratchBytes != 0
            ? static_cast<jPointD*>(jAlloc(scratchBytes, draw_list::kAllocName, __LINE__))
            : nullptr;
    if (m_clipScratch == nullptr) {
      ReleaseVisible();
      return false;
    }
    m_clipScratch[0] = draw_list::kScratchSentinel;
    m_scratchPoints = static_cast<uint32_t>(scratchEntries - 1);
  }

  // One slot per feature; 0 means no buffer, and NewFeatureBuffer stores buffer number + 1.
  m_geometry = draw_list::ZeroedArray<uint32_t>(featureCount);
  if (m_geometry == nullptr) {
    ReleaseVisible();
    return false;
  }
  m_geometryCount = featureCount;
  return true;
}

// Returns the chart's feature whatever happens to it, or null when the chart has none at that
// index; a feature past the geometry table is returned unextracted.
const jFeature* jDrawList::ExtractFeature(uint32_t featureIndex, uint32_t flags) {
  const jFeature* feature = m_chart->Feature(featureIndex);
  if (feature == nullptr || featureIndex >= m_geometryCount) return feature;
  if (const jAttrList* list = m_chart->AttrListOf(*feature)) {
    const uint16_t code = list->ClassCode();
    // With kExtractPlain, text labels and point symbols get no geometry.
    if ((flags & kExtractPlain) != 0 &&
        (code == jClassCode::kTextLabel || code == jClassCode::kPointSymbol)) {
      return feature;
    }
    if (ListHiddenByScale(feature->ListRef(), list)) return feature;
    // A feature of a geometry kind whose class does not draw that geometry is skipped.
    if ((feature->Kind() & kGeometryKinds) != 0 && !DrawsGeometry(code, feature->Kind())) {
      return feature;
    }
  }
  const uint8_t kind = feature->Kind();
  const uint32_t index = feature->Index();
  // Point features take precedence; then object, parts and sub-feature kinds are tried in that
  // order.
  if ((kind & kKindPoint) != 0) {
    ExtractPointFeature(index);
    return feature;
  }
  // Most features of a chart lie outside the view: only one that got points takes a buffer.
  jPartBuffer buffer;
  if ((kind & kKindObject) != 0) {
    ExtractObjectFeature(buffer, kind, index);
  } else if ((kind & kKindParts) != 0) {
    ExtractPartsFeature(buffer, kind, index);
  } else if ((kind & kKindSubFeatures) != 0) {
    ExtractCompositeFeature(buffer, kind, index);
  }
  // A kept buffer is made only for geometry that exists; if none can be made, the extraction is
  // marked incomplete but goes on.
  if (buffer.HasPoints()) {
    jPartBuffer* kept = NewFeatureBuffer(featureIndex);
    if (kept != nullptr) {
      kept->TakeOver(buffer);
    } else {
      m_extractionWhole = false;
    }
  }
  return feature;
}

// Null when no extraction exists or the index is out of range; a feature without geometry gets the
// shared empty buffer. Slot s names buffer s - 1, e.g. slot kBuffersPerBlock + 1 is entry 0 of
// block 1.
const jPartBuffer* jDrawList::FeatureGeometry(uint32_t feature) const {
  if (m_geometry == nullptr || feature >= m_geometryCount) return nullptr;
  const uint32_t slot = m_geometry[feature];
  if (slot == 0) return &draw_list::kNoGeometry;
  return &m_buffers[(slot - 1) / kBuffersPerBlock][(slot - 1) % kBuffersPerBlock];
}

jPartBuffer* jDrawList::NewFeatureBuffer(uint32_t feature) {
  // Each feature gets at most one buffer per extraction; a second request returns null.
  if (m_geometry == nullptr || feature >= m_geometryCount || m_geometry[feature] != 0) return nullptr;
  if (m_bufferCount == UINT32_MAX) return nullptr;
  const uint32_t place = m_bufferCount;
  // Buffers live in fixed blocks that are never moved, so pointers handed out stay valid as
  // m_buffers grows.
  if (place / kBuffersPerBlock >= m_buffers.size()) {
    try {
      m_buffers.push_back(std::make_unique<jPartBuffer[]>(kBuffersPerBlock));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  ++m_bufferCount;
  m_geometry[feature] = place + 1;
  return &m_buffers[place / kBuffersPerBlock][place % kBuffersPerBlock];
}

// Bump allocator over point blocks freed together by ReleaseVisible. A request larger than what is
// left opens a new block and abandons the rest of the old one: 100 points left and 5000 asked
// gives a fresh 5000-point block, while 10 asked with 0 left gives a 4096-point block.
jPointD* jDrawList::TakeClippedPoints(uint32_t count) {
  if (count > m_pointBlockLeft) {
    const uint64_t points = std::max<uint64_t>(count, draw_list::kClippedBlockPoints);
    const uint32_t bytes = draw_list::BlockBytes(points, sizeof(jPointD));
    void* block = bytes != 0 ? jAlloc(bytes, draw_list::kAllocName, __LINE__) : nullptr;
    if (block == nullptr) return nullptr;
    try {
      m_pointBlocks.push_back(block);
    } catch (const std::bad_alloc&) {
      jFree(block, draw_list::kAllocName, __LINE__);
      return nullptr;
    }
    m_pointBlockNext = static_cast<jPointD*>(block);
    m_pointBlockLeft = points;
    // Tallied for ExtractionBytes.
    m_pointBlockBytes += bytes;
  }
  jPointD* place = m_pointBlockNext;
  m_pointBlockNext += count;
  m_pointBlockLeft -= count;
  return place;
}

// Inclusive on every edge, so a box touching the cull box counts as overlapping.
bool jDrawList::OverlapsCull(const jBox& b) const {
  return b.left <= m_cullBox.right && b.top <= m_cullBox.bottom && b.right >= m_cullBox.left &&
         b.bottom >= m_cullBox.top;
}

namespace {

jBox BoxOf(const jChartBounds& b) { return {b.min.x, b.min.y, b.max.x, b.max.y}; }

// Width and height of a box in view pixels.
double PixelsWide(const jBox& b, double ratio) {
  // Chart units divided by chart units per pixel.
  return (static_cast<double>(b.right) - b.left) / ratio;
}
double PixelsHigh(const jBox& b, double ratio) {
  return (static_cast<double>(b.bottom) - b.top) / ratio;
}

}  // namespace

// Whole range means never culled: points are tested one by one in ExtractPointFeature, and missing
// records are left to the extraction.
jBox jDrawList::FeatureCullBox(uint32_t featureIndex) const {
  const jFeature* feature = m_chart->Feature(featureIndex);
  if (feature == nullptr) return draw_list::kWholeRange;
  const uint8_t kind = feature->Kind();
  uint32_t index = feature->Index();
  if ((kind & kKindPoint) != 0) return draw_list::kWholeRange;
  bool object = (kind & kKindObject) != 0;
  if (!object && (kind & kKindParts) == 0) {
    if ((kind & kKindSubFeatures) == 0) return draw_list::kWholeRange;
    // A feature of sub-features is tested by its outer ring.
    const jAttrBlock* rings = m_chart->AttrBlock2(index);
    // A composite without rings is never culled by its box.
    if (rings == nullptr || rings->Count() == 0) return draw_list::kWholeRange;
    const jRefWord outer = rings->Word(0, *m_chart);
    object = (outer.Kind() & kKindObject) != 0;
    index = outer.Index();
  }
  if (object) {
    const jObjectRecord* record = m_chart->Object(index);
    return record != nullptr ? BoxOf(record->Bounds(*m_chart)) : draw_list::kWholeRange;
  }
  const jAttrBlock* block = m_chart->AttrBlock(index);
  return block != nullptr ? BoxOf(block->Bounds(*m_chart)) : draw_list::kWholeRange;
}

// Boxes cover every feature index, including 0; on allocation failure none are kept and the walk
// tests overlap per feature.
void jDrawList::MakeFeatureBoxes() {
  const uint32_t count = m_chart->FeatureCount();
  const uint32_t bytes = draw_list::BlockBytes(count, sizeof(jBox));
  auto* boxes =
      bytes != 0 ? static_cast<jBox*>(jAlloc(bytes, draw_list::kAllocName, __LINE__)) : nullptr;
  if (boxes == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) boxes[i] = FeatureCullBox(i);
  m_featureBoxes = boxes;
  m_featureBoxCount = count;
}

void jDrawList::ExtractPointFeature(uint32_t point) {
  // The first feature to reach a point decides it; later features sharing that point find it
  // settled.
  if (point >= m_pointEntries) return;
  jPointD& entry = m_pointCache[point];
  if (entry.x != kPointUnseen) return;  // looked at already
  const jPackedPoint* packed = m_chart->PointAt(point);
  const jPoint p = packed != nullptr ? packed->Get() : jPoint{};
  jPointD projected;
  // Visible points are stored rounded to whole pixels; points outside the cull box, unreadable or
  // failing to project are marked hidden.
  if (packed != nullptr && p.x >= m_cullBox.left && p.x <= m_cullBox.right &&
      p.y >= m_cullBox.top && p.y <= m_cullBox.bottom &&
      m_chart->Transform()->Forward(p.x, p.y, projected)) {
    entry = {static_cast<double>(RoundToInt(projected.x)),
             static_cast<double>(RoundToInt(projected.y))};
  } else {
    entry.x = kPointHidden;
  }
}

void jDrawList::ExtractObjectFeature(jPartBuffer& buffer, uint8_t kind, uint32_t object) {
  const jObjectRecord* record = m_chart->Object(object);
  if (record == nullptr || object >= m_objectCount) return;
  const jBox box = BoxOf(record->Bounds(*m_chart));
  if (!OverlapsCull(box)) return;
  // Skipped only when both extents are under 2 pixels; a long thin object still shows.
  if (PixelsWide(box, m_ratioX) < 2.0 && PixelsHigh(box, m_ratioY) < 2.0) return;
  ClipObject(object);
  const jClippedObject& clipped = m_objects[object];
  // The clipped points as they are stay the draw list's for the whole extraction.
  if ((kind & kKindReversed) == 0) {
    buffer.Borrow(clipped.points, clipped.count);
    return;
  }
  // A reversed feature needs its own copy in reverse order, allocated with no part words.
  AppendObject(buffer, static_cast<uint64_t>(std::max(clipped.count, 0)), 0, true, clipped);
}

// Clips every object of the block and sums their clipped counts; this is an upper bound for the
// buffer, since joins in AppendBlock may skip shared points.
uint64_t jDrawList::ClipBlockObjects(const jAttrBlock& block) {
  uint64_t sum = 0;
  const uint32_t words = block.Count();
  for (uint32_t w = 0; w < words; ++w) {
    const uint32_t object = block.Word(w, *m_chart).Index();
    if (object >= m_objectCount) continue;
    ClipObject(object);
    sum += static_cast<uint64_t>(std::max(m_objects[object].count, 0));
  }
  return sum;
}

// A word names either an object or a block of objects; each is clipped here as a side effect of
// counting.
uint64_t jDrawList::ClippedCountOfWord(uint32_t wordValue) {
  const jRefWord word{wordValue};
  if ((word.Kind() & kKindObject) != 0) {
    const uint32_t object = word.Index();
    if (object >= m_objectCount) return 0;
    ClipObject(object);
    return static_cast<uint64_t>(std::max(m_objects[object].count, 0));
  }
  const jAttrBlock* block = m_chart->AttrBlock(word.Index());
  return block != nullptr ? ClipBlockObjects(*block) : 0;
}

void jDrawList::ExtractPartsFeature(jPartBuffer& buffer, uint8_t kind, uint32_t blockIndex) {
  const jAttrBlock* block = m_chart->AttrBlock(blockIndex);
  if (block == nullptr) return;
  const jBox box = BoxOf(block->Bounds(*m_chart));
  if (!OverlapsCull(box)) return;
  if (PixelsWide(box, m_ratioX) < 2.0 && PixelsHigh(box, m_ratioY) < 2.0) return;
  const uint64_t total = ClipBlockObjects(*block);
  // 4 bytes of part words per block word; splitAtGaps starts a new part wherever consecutive
  // objects do not meet.
  AppendBlock(buffer, total, 4ull * block->Count(), (kind & kKindReversed) != 0, *block, true);
  buffer.CollapseSinglePart();
}

void jDrawList::ExtractCompositeFeature(jPartBuffer& buffer, uint8_t kind, uint32_t blockIndex) {
  const jAttrBlock* rings = m_chart->AttrBlock2(blockIndex);
  if (rings == nullptr || rings->Count() == 0) return;
  const uint32_t words = rings->Count();
  const jRefWord outer = rings->Word(0, *m_chart);

  // The outer ring decides whether the feature shows and whether its inner rings do.
  int32_t pixelsX = 0;
  int32_t pixelsY = 0;
  uint64_t total = 0;
  // Unlike a single object, the outer ring must span 2 pixels in each direction; an object ring
  // needs over 2 clipped points, a block ring over 1.
  if ((outer.Kind() & kKindObject) != 0) {
    const jObjectRecord* record = m_chart->Object(outer.Index());
    if (record == nullptr || outer.Index() >= m_objectCount) return;
    const jBox box = BoxOf(record->Bounds(*m_chart));
    if (!OverlapsCull(box)) return;
    pixelsX = RoundToInt(PixelsWide(box, m_ratioX));
    pixelsY = RoundToInt(PixelsHigh(box, m_ratioY));
    if (pixelsX < 2 || pixelsY < 2) return;
    ClipObject(outer.Index());
    total = static_cast<uint64_t>(std::max(m_objects[outer.Index()].count, 0));
    if (total <= 2) return;
  } else {
    const jAttrBlock* block = m_chart->AttrBlock(outer.Index());
    if (block == nullptr) return;
    const jBox box = BoxOf(block->Bounds(*m_chart));
    if (!OverlapsCull(box)) return;
    pixelsX = RoundToInt(PixelsWide(box, m_ratioX));
    pixelsY = RoundToInt(PixelsHigh(box, m_ratioY));
    if (pixelsX < 2 || pixelsY < 2 || block->Count() == 0) return;
    total = ClipBlockObjects(*block);
    if (total <= 1) return;
  }

  uint32_t ringCount = 1;  // small areas keep only their outer ring
  // Counting the inner rings also clips their objects, which the append loop below reads; the
  // unsigned loop needs words of at least 1, which the check on Count() gives.
  if (pixelsX >= 4 && pixelsY >= 4) {
    for (uint32_t w = words - 1; w >= 1; --w)
      total += ClippedCountOfWord(rings->Word(w, *m_chart).value);
    ringCount = words;
  }
  // An outer ring alone, one object taken forwards, is one part of more than two points, which
  // ends as a single run of that object's clipped points: those serve as they are.
  if (ringCount == 1 && (outer.Kind() & kKindObject) != 0 &&
      ((kind & kKindReversed) != 0) == outer.Reversed()) {
    const jClippedObject& clipped = m_objects[outer.Index()];
    buffer.Borrow(clipped.points, clipped.count);
    return;
  }

  const uint64_t partBytes = 4ull * ringCount;
  const bool featureReversed = (kind & kKindReversed) != 0;
  for (uint32_t w = 0; w < ringCount; ++w) {
    const jRefWord word = rings->Word(w, *m_chart);
    // Parts already closed, compared afterwards to see whether this ring added one.
    const int32_t partsBefore = buffer.Parts() != nullptr ? buffer.Top() : 0;
    bool appended;
    if ((word.Kind() & kKindObject) != 0) {
      const jObjectRecord* record = m_chart->Object(word.Index());
      if (record == nullptr || word.Index() >= m_objectCount) continue;
      if (!OverlapsCull(BoxOf(record->Bounds(*m_chart)))) continue;
      // An object ring is reversed when its own flag differs from the feature's; a block ring
      // follows the feature's flag, and each word inside AppendBlock applies its own.
      appended = AppendObject(buffer, total, partBytes, featureReversed != word.Reversed(),
                              m_objects[word.Index()]);
    } else {
      const jAttrBlock* block = m_chart->AttrBlock(word.Index());
      if (block == nullptr) continue;
      if (!OverlapsCull(BoxOf(block->Bounds(*m_chart)))) continue;
      appended = AppendBlock(buffer, total, partBytes, featureReversed, *block, false);
    }
    if (!appended) return;  // no block for this feature: it keeps what it has, nothing more
    if (buffer.Parts() != nullptr && buffer.Top() > partsBefore) {
      // A ring of fewer than 3 points encloses nothing and is dropped; a kept ring-kind part is
      // flagged.
      if (buffer.PartCount(buffer.Top() - 1) < 3) {
        buffer.DropLastPart();
      } else if ((word.Kind() & kKindRing) != 0) {
        buffer.FlagLastPart(jPartBuffer::kRingFlag);
      }
    }
  }
  buffer.CollapseSinglePart();
}

// A parted buffer needs a slot per part and per point, a single run one per point; at least 1
// keeps the block non-empty, and a failed allocation leaves the extraction incomplete.
void jDrawList::SizeWorkBlock() {
  uint64_t largest = 1;
  for (uint32_t i = 0; i < m_bufferCount; ++i) {
    const jPartBuffer& buffer = m_buffers[i / kBuffersPerBlock][i % kBuffersPerBlock];
    if (!buffer.HasPoints()) continue;
    const uint64_t n = buffer.Parts() != nullptr
                           ? static_cast<uint64_t>(buffer.Top()) + buffer.PartPointSum()
                           : static_cast<uint64_t>(std::max(buffer.Top(), 0));
    largest = std::max(largest, n);
  }
  const uint32_t bytes = draw_list::BlockBytes(largest, kWorkBytesPerSlot);
  if (bytes == 0) return;
  m_workBlock = jAlloc(bytes, draw_list::kAllocName, __LINE__);
  if (m_workBlock == nullptr) return;
  // The second region starts at a fixed offset per unit of the largest buffer.
  m_workBlock2 = static_cast<uint8_t*>(m_workBlock) + largest * kWorkSecondOffset;
  m_workSlotCount = static_cast<int32_t>(largest * kWorkSlotsPerUnit);
}

// The size reported to the cache. Borrowed points are counted once through the clipped objects and
// point blocks; each buffer owning its points adds its capacity.
uint64_t jDrawList::ExtractionBytes() const {
  const uint64_t scratchPoints = m_clipScratch != nullptr ? uint64_t{m_scratchPoints} + 1 : 0;
  uint64_t bytes = ParsedStyleBytes() + uint64_t{m_objectCount} * sizeof(jClippedObject) +
                   (uint64_t{m_cacheEntries} + scratchPoints) * sizeof(jPointD) +
                   uint64_t{m_geometryCount} * sizeof(uint32_t) +
                   uint64_t{m_buffers.size()} * kBuffersPerBlock * sizeof(jPartBuffer) +
                   m_pointBlockBytes + uint64_t{m_drawOrder.capacity()} * sizeof(int32_t) +
                   static_cast<uint64_t>(std::max(m_workSlotCount, 0)) / kWorkSlotsPerUnit *
                       kWorkBytesPerSlot;
  for (uint32_t i = 0; i < m_bufferCount; ++i) {
    const jPartBuffer& buffer = m_buffers[i / kBuffersPerBlock][i % kBuffersPerBlock];
    if (!buffer.OwnsPoints()) continue;  // counted with the clipped points
    bytes += uint64_t{buffer.PointCapacity()} * sizeof(jPointD) +
             uint64_t{buffer.PartCapacity()} * sizeof(uint32_t);
  }
  return bytes;
}

void jDrawList::KeepVisible(jDrawListCache* cache) {
  // Only a complete extraction with a cache is kept; anything else is released.
  if (m_workBlock == nullptr || !m_extractionWhole || cache == nullptr) {
    ReleaseVisible();
    return;
  }
  // A list kept already stays at the size it was taken with.
  if (m_keeper == cache) {
    if (cache->Keep(*this, m_keptBytes)) return;
  } else if (m_keeper == nullptr) {
    const uint64_t bytes = ExtractionBytes();
    if (cache->Keep(*this, bytes)) {
      m_keeper = cache;
      m_keptBytes = bytes;
      return;
    }
  }
  ReleaseVisible();
}

void jDrawList::ReleaseVisible() {
  // The keeper is cleared before Forget, so the list is detached whatever the cache does in it.
  if (jDrawListCache* keeper = std::exchange(m_keeper, nullptr)) keeper->Forget(*this);
  m_keptBytes = 0;
  ForgetParsedStyles();
  if (m_clipScratch != nullptr) jFree(m_clipScratch, draw_list::kAllocName, __LINE__);
  m_clipScratch = nullptr;
  m_scratchPoints = 0;
  if (m_workBlock != nullptr) jFree(m_workBlock, draw_list::kAllocName, __LINE__);
  // A null work block is what makes ExtractVisible treat no extraction as kept.
  m_workBlock = nullptr;
  m_workBlock2 = nullptr;
  m_workSlotCount = 0;
  if (m_pointCache != nullptr) jFree(m_pointCache, draw_list::kAllocName, __LINE__);
  m_pointCache = nullptr;
  m_pointEntries = 0;
  m_cacheEntries = 0;
  m_sharedCursor = 0;
  if (m_geometry != nullptr) jFree(m_geometry, draw_list::kAllocName, __LINE__);
  m_geometry = nullptr;
  m_geometryCount = 0;
  m_buffers.clear();
  m_bufferCount = 0;
  for (void* block : m_pointBlocks) jFree(block, draw_list::kAllocName, __LINE__);
  m_pointBlocks.clear();
  m_pointBlockNext = nullptr;
  m_pointBlockLeft = 0;
  m_pointBlockBytes = 0;
  m_drawOrder.clear();
  m_drawOrderWhole = false;
  if (m_objects != nullptr) jFree(m_objects, draw_list::kAllocName, __LINE__);
  m_objects = nullptr;
  m_objectCount = 0;
}

// ---- Gathering clipped objects into feature buffers ----

bool jDrawList::AppendObject(jPartBuffer& buffer, uint64_t totalPoints, uint64_t partBytes,
                             bool reversed, const jClippedObject& object) {
  // An empty object adds nothing and is not a failure.
  if (object.count <= 0 || object.points == nullptr) return true;
  // New points go after those of closed parts; the first append allocates the buffer for the whole
  // feature's total.
  uint64_t offset = buffer.PartPointSum();
  if (!buffer.HasPoints()) {
    if (!buffer.Allocate(totalPoints, partBytes)) {
      m_extractionWhole = false;
      return false;
    }
    offset = 0;
  }
  const uint32_t count = static_cast<uint32_t>(object.count);
  // Running past the capacity stops the feature without marking the extraction incomplete.
  if (offset + count > buffer.PointCapacity()) return false;
  jPointD* target = buffer.Points() + offset;
  if (reversed) {
    for (uint32_t i = 0; i < count; ++i) target[i] = object.points[count - 1 - i];
  } else {
    std::memcpy(target, object.points, count * sizeof(jPointD));
  }
  // A buffer with part words closes this object as a part; otherwise its points form the single
  // run.
  if (buffer.Parts() != nullptr) return buffer.AddPart(count);
  buffer.SetRunCount(static_cast<int32_t>(count));
  return true;
}

bool jDrawList::AppendBlock(jPartBuffer& buffer, uint64_t totalPoints, uint64_t partBytes,
                            bool reversed, const jAttrBlock& block, bool splitAtGaps) {
  uint64_t offset = buffer.PartPointSum();
  uint64_t run = 0;
  bool firstWord = true;
  const uint32_t words = block.Count();
  for (uint32_t step = 0; step < words; ++step) {
    // A reversed block is read from its last word, and each object is copied backwards unless its
    // own reversed flag cancels the block's.
    const jRefWord word = block.Word(reversed ? words - 1 - step : step, *m_chart);
    const jClippedObject* object = ClippedObject(word.Index());
    if (object == nullptr || object->count <= 0 || object->points == nullptr) continue;
    const uint32_t count = static_cast<uint32_t>(object->count);
    const bool forward = reversed == word.Reversed();
    const jPointD& firstCopied = forward ? object->points[0] : object->points[count - 1];

    uint32_t skip = 0;
    if (offset > 0) {
      const jPointD& last = buffer.Points()[offset - 1];
      // When a copied object starts where the buffer ends, the point is copied once, e.g. 5 points
      // ending at P and 4 starting at P give one run of 8. The first word never skips, so each
      // ring keeps its own start.
      if (firstCopied.x == last.x && firstCopied.y == last.y) {
        if (!firstWord) skip = 1;  // the objects join: the shared point once
      } else if (splitAtGaps && run > 0) {
        if (!buffer.AddPart(static_cast<uint32_t>(run))) return false;
        run = 0;
      }
    } else if (!buffer.HasPoints()) {
      if (!buffer.Allocate(totalPoints, partBytes)) {
        m_extractionWhole = false;
        return false;
      }
    }
    const uint32_t copied = count - skip;
    // A part word counts at most 23 bits of points: a longer run is closed first.
    if (run > 0 && run + copied > jPartBuffer::kPartCountMask) {
      if (!buffer.AddPart(static_cast<uint32_t>(run))) return false;
      run = 0;
    }
    if (offset + copied > buffer.PointCapacity()) return false;
    jPointD* target = buffer.Points() + offset;
    if (forward) {
      std::memcpy(target, object->points + skip, copied * sizeof(jPointD));
    } else {
      for (uint32_t i = 0; i < copied; ++i) target[i] = object->points[count - 1 - skip - i];
    }
    offset += copied;
    run += copied;
    firstWord = false;
  }
  if (run == 0) return true;
  if (buffer.Parts() != nullptr) return buffer.AddPart(static_cast<uint32_t>(run));
  // Without part words the run count is every point in the buffer.
  buffer.SetRunCount(static_cast<int32_t>(offset));
  return true;
}
