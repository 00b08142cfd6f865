// The pieces the street-name files share (jStreetNames.cpp: the roads' pieces in view;
// jNameStretches.cpp: the names waiting with their stretches, joined and measured;
// jNamePlacement.cpp: the places tried along a road; jNameDrawing.cpp: a name drawn straight
// or bent). Internal to the label drawing: callers use jLabels.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jLabelParts.h"
#include "engine/draw/labels/jLabels.h"
#include "engine/draw/labels/jNameRoom.h"

class jDrawContext;
class jLabelList;

namespace street_names {

// Street names: the text needs its measured width and a little more (a third of its height at
// each end) of road; a horizontal name sits 1.6 estimated heights above the road, marked by a
// small dot glyph. A name whose place is taken is tried further along its stretch, up to
// kNameShifts steps each way of a quarter of its width.
inline constexpr double kNameEndRoom = 0.0;
inline constexpr double kNameShiftShare = 1.0 / 16.0;
inline constexpr double kNameMinShift = 4.0;
// Street names of roads with no piece long enough for the form they get wait after all the
// others of their size, those nearest to fitting first: their order (room to spare, pixels) is
// raised by this. The order weighs this little in the priority (pixels of text size), far
// below a tenth of a point between sizes.
inline constexpr double kShortRoadOrder = 1.0e5;
inline constexpr double kRoomOrderWeight = 1.0e-8;
// Where street names outrank point symbols (kNamesOutrankSymbolsScale) they also go before the
// small texts of points (shop and office names) of their rank: their priority is raised by
// this, far above any text size.
inline constexpr double kStreetNameLead = 1.0e4;
// A run whose longest carrying piece is below this share of its name's width is not tried.
inline constexpr double kHopelessRoomShare = 0.5;
// A long stretch carries its name again where a place lies this many name widths, and this
// share of the view's longer side, from every copy already drawn on it: a road that runs
// across the view is named at both ends, a shorter one once.
inline constexpr double kNameRepeatWidths = 2.5;
inline constexpr double kNameRepeatViewShare = 0.6;
// A street name with no free place tries this many times to take a place of names placed
// before it (each then placed again along its road).
inline constexpr int kDisplaceAttempts = 24;
// Places tried along one stretch at most, the middle first.
inline constexpr int kNameMaxTries = 96;
// Places looked at along one stretch at most (a quarter of the name's width apart).
inline constexpr size_t kNameMaxPlaces = 4096;
// How much a piece of road may bend under a name: it is straight enough for a name on its
// chord when no point of it strays further from the chord than a share of the text's height,
// and a name bent along it turns at most so far from one character to the next (tenths of a
// degree). The strict pass first, then the loose one.
struct NameBend {
  double straightShare;
  int32_t maxTurnTenths;
};
inline constexpr NameBend kNameBends[] = {{0.35, 200}, {0.6, 350}};
inline constexpr size_t kCurvedNameMaxChars = 64;
// Letters of a bent name may lean this far past the vertical, tenths of a degree.
inline constexpr int32_t kCurvedNameLean = kNameLeanTenths;
inline constexpr double kCurvedNameProbe = 4.0;  // pixels between the points a bent name follows
// A bent name follows the road smoothed over this share of its text's height each way.
inline constexpr double kCurvedNameSmoothing = 0.5;
// A name on its road is lifted by this share of its measured height.
inline constexpr double kOnRoadLift = 0.5;
// The estimated box reaches three estimated heights across the text.
inline constexpr double kBoxAcross = 3.0;
inline constexpr double kHorizontalNameLift = 1.6;
inline constexpr char16_t kNameDotFace[] = u"S52-C";
inline constexpr char16_t kNameDotGlyph[] = u"#";
inline constexpr double kNameDotPoints = 3.5;

inline constexpr uint32_t kAlignBaseline = 24;

// A street name measured once for all the places tried along its runs: the whole text, and for
// a name that may bend, each converted character.
struct NameMetrics {
  label_parts::PlateText plate;
  // The text its boxes are recorded under: the whole name, also for its short form, so the two
  // forms of one street (the two carriageways of a boulevard) are kept apart as one text is.
  std::u16string_view key;
  bool measured = false;  // w and h measured; else the estimate stands in
  int32_t w = 0;
  int32_t h = 0;
  double estimatedWidth = 0.0;  // EstimateTextBox: half the width, a third of the height
  double estimatedHeight = 0.0;
  bool lettersMeasured = false;  // shown, advances, heights, total and textHeight are set
  std::u16string shown;          // the converted characters of a name that may bend; empty: none
  std::vector<int32_t> advances;
  std::vector<int32_t> heights;
  double total = 0.0;      // the sum of the advances
  int32_t textHeight = 0;  // the tallest character
};

// Where the name would go bent along a stretch between two distances, worked out once for every
// pass and every placing again that tries the place: only whether the place is free changes.
struct CurvedPlace {
  struct Letter {
    int32_t x;
    int32_t y;
    int32_t angle;
  };
  // Set when the place is settled before its letters: 0 (no room on the smoothed line) or
  // kCurveUnusable (the road has no direction there).
  bool settled = false;
  int settledResult = 0;
  int32_t sharpestTurn = 0;  // the largest turn between letters, tenths of a degree
  bool leans = false;        // a letter would read upside down
  bool outOfView = false;    // a letter's box leaves the view or reaches the tilted band
  uint32_t align = 0;
  std::vector<Letter> letters;
  std::vector<jLabelBox> boxes;
};

// What fixes a CurvedPlace: the stretch (its points, their count and length, its ends), the
// place, the name's measures and the side. The stretches are the joined roads the measures
// keep, so their points stay where they are while the names are placed.
struct CurveKey {
  const jPoint* points = nullptr;
  size_t count = 0;
  double length = 0.0;
  jPoint first{};
  jPoint last{};
  double from = 0.0;
  double to = 0.0;
  const NameMetrics* name = nullptr;
  int side = 0;
  uint32_t alignFlags = 0;
  bool operator==(const CurveKey& other) const {
    return points == other.points && count == other.count && length == other.length &&
           first.x == other.first.x && first.y == other.first.y && last.x == other.last.x &&
           last.y == other.last.y && from == other.from && to == other.to && name == other.name &&
           side == other.side && alignFlags == other.alignFlags;
  }
};
struct CurveKeyHash {
  size_t operator()(const CurveKey& key) const {
    size_t h = std::hash<const void*>()(key.points);
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // The bits of the distances (a zero of either sign as 0, equal as they are), not a hash of
    // their bytes: asked for every try of every place.
    const auto bits = [](double d) { return d == 0.0 ? 0 : std::bit_cast<uint64_t>(d); };
    mix(static_cast<size_t>(bits(key.from)));
    mix(static_cast<size_t>(bits(key.to)));
    mix(std::hash<const void*>()(key.name));
    mix(static_cast<size_t>(key.side));
    return h;
  }
};

// The street names of one map's labels, each measured once in its face, size and style: the
// whole name, and its short form when first asked for. Every run of a road, in the queue's
// order and when it is placed, reads them here; the label list keeps them until its queue has
// been placed (jLabelList::NameMeasures).
class NameMeasures {
 public:
  struct Name {
    std::u16string text;  // the name as given: the metrics' texts point into it
    NameMetrics whole;
    bool shortMeasured = false;
    std::u16string shortText;  // the short form, when shorter than the whole name
    NameMetrics shortened;
    // The stretches of road of this name the view's cells gave while labels waited, each cut
    // where its cell's clipping cut it; joined end to end when the name is placed, so a street
    // drawn as many ways, or cut by the cells, is named where it is long enough as a whole.
    std::vector<std::vector<jPoint>> stretches;
    bool queued = false;  // the name waits in the label queue
    size_t queueIndex = 0;
    DeviceContext dc = nullptr;
    double lead = 0.0;  // added to the priority: street names before small point texts
    double size = 0.0;
    int textFlags = 0;
    std::u16string faceName;
    bool hasFace = false;                    // else the interface face
    std::vector<std::vector<jPoint>> roads;  // the stretches joined, once the cells are drawn
  };
  // The names waiting in the label queue, in the order they came.
  std::vector<Name*> waiting;
  bool ordering = false;  // the queue orders the waiting names before it is placed
  // The bent places tried while the queue is placed (DrawNameCurved).
  std::unordered_map<CurveKey, CurvedPlace, CurveKeyHash> curves;
  Name& Whole(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
              int textFlags, std::u16string_view text);
  // The short form of a name measured by Whole in the same face, size and style; null when the
  // name has none shorter (or is a plate).
  NameMetrics* Short(Name& name, jDrawContext& context, DeviceContext dc, const char16_t* face,
                     double size, int textFlags);

 private:
  std::unordered_map<std::u16string, Name> m_names;
};

// Joins the stretches of each waiting name into roads, and gives the name its place in the
// queue by the room its roads offer.
void OrderWaitingNames(jDrawContext& context);

// The label list's measures, made when first needed.
NameMeasures& MeasuresOf(jLabelList& list);

// Where a name goes across its road: centred on it, hanging to the side its alignment gives, or
// mirrored over the road.
enum class NameSide { kOnRoad, kBeside, kMirrored };

// The whole text's measures; its characters' (for a name that may bend) when letters is set.
NameMetrics MeasureName(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                        int textFlags, std::u16string_view text, bool letters = true);
void MeasureLetters(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                    int textFlags, NameMetrics& name);

// The name at distance along the run on the side the text hangs to.
int DrawLabelOnSide(const jLabelPainter& painter, DeviceContext dc, int32_t n, const jPoint* points,
                    double distance, const char16_t* face, double size, uint32_t alignFlags,
                    int textFlags, std::u16string_view text);
// The name centred on base along the direction (dx, dy), on the side the text hangs to or
// mirrored over the road.
int DrawNameAlong(const jLabelPainter& painter, DeviceContext dc, const jPointD& base, double dx,
                  double dy, const char16_t* face, double size, uint32_t alignFlags, int textFlags,
                  const NameMetrics& name, NameSide side);

// The name bent along a gentle curve of the stretch, centred between the distances from and
// to: each character on the road at its own distance, turned to the road there, the whole kept
// upright; on the side the text hangs to or mirrored over the road. 1 when drawn, 0 when the
// place is taken, kCurveUnusable when the road there bends too much for it on any side.
inline constexpr int kCurveUnusable = -1;
int DrawNameCurved(const jLabelPainter& painter, DeviceContext dc, const jPoint* points,
                   const std::vector<double>& along, double from, double to, const char16_t* face,
                   double size, uint32_t alignFlags, int textFlags, const NameMetrics& name,
                   NameSide side, int32_t maxTurnTenths);

// The length of a segment, pixels.
double SegmentLength(const jPoint& a, const jPoint& b);
// A segment along an edge of the clip rectangle is where the clipping cut the road.
bool OnClipEdge(const jPoint& a, const jPoint& b, const jBox& clip);
// The stretches of a run between the segments its clipping made along the clip rectangle's
// edges, added to out (those of two points or more).
void CutAtClipEdges(const jPoint* points, int32_t n, const jBox& clip,
                    std::vector<std::vector<jPoint>>& out);
// Stretches that meet end to end (within a pixel, as the cells round their cuts), in whatever
// order and direction they come, joined into roads; a closed stretch (a ring) stays alone.
std::vector<std::vector<jPoint>> JoinStretches(std::vector<std::vector<jPoint>> stretches);
// The length of a polyline inside rect, each segment clipped to it.
double LengthInView(const jPoint* points, int32_t n, const jBox& rect);

}  // namespace street_names
