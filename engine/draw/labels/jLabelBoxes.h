// The label decluttering of one drawing: every text label, value label, street name and point
// symbol placed on the map records its box in the draw context's label list, and a later label
// whose box meets a recorded box, or the route outline, is refused (the caller moves it along its
// line or drops it whole; it is never drawn in part). A second label of the same text is refused
// also when it would lie within a label's length of the first, so a street drawn as two
// carriageways or cut into many ways is named once where one name reads for both.
//
// A label box is the rectangle of a label given by two parallel edges: the base edge along the
// text's direction through the anchor, and the opposite edge, the base edge moved across the
// text. Boxes are compared as whole rectangles, so a box lying inside another meets it.
//
// The list lives in the draw context (jLabelList) and holds at most kMaxPlacedLabels boxes; a
// label that no longer fits is refused, so no label is ever drawn unchecked. The drawing pass
// empties the list at the start of each view drawing and after each map (AllocWorkBuffer), so
// labels of different maps never meet. The working buffer's switch turns the whole test on and
// off.
//
// While the drawing pass draws a map, labels wait in the list's queue (Defer) and are placed
// after the map's areas, lines and symbols, the largest text first (PlaceDeferredLabels): a
// label is then tested against every symbol, and nothing drawn later covers it. The symbols
// are held meanwhile and drawn after the labels: at street scales a street name that has no
// place clear of them outranks them, and the symbols under it move aside or are left out (a driver
// reads the street names on the signs; a symbol keeps its place wherever a name can go elsewhere).
// A symbol whose box meets one placed before it is left out, as one under a label is. The street
// names are drawn after every label is placed, so a name placed early may still move along its
// road for a later one that has no other place (NamesYield).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/jTypes.h"
#include "engine/draw/labels/jLabelInputs.h"

class jDrawContext;
class jKeptLabelPasses;
class jErasableGlyphs;
class jStreetNameReport;
namespace street_names {
class NameMeasures;
class ShapedCurves;
}  // namespace street_names

// The ranks of the deferred queue: what outranks what in the one declutter list.
namespace jLabelRank {
inline constexpr int kLabel = 0;       // street names, value labels, small point texts
inline constexpr int kSymbol = 1;      // point symbols
inline constexpr int kPlaceName = 2;   // names of places at a point
}  // namespace jLabelRank

struct jLabelBox {
  jPoint baseStart;
  jPoint baseEnd;
  jPoint oppositeStart;
  jPoint oppositeEnd;
};
static_assert(sizeof(jLabelBox) == 32);

// Labels and symbols recorded at most in one map's drawing.
inline constexpr int32_t kMaxPlacedLabels = 2048;

// The smallest upright rectangle holding the box's corners (edges included).
inline jBox LabelBoxBounds(const jLabelBox& box) {
  return {std::min({box.baseStart.x, box.baseEnd.x, box.oppositeStart.x, box.oppositeEnd.x}),
          std::min({box.baseStart.y, box.baseEnd.y, box.oppositeStart.y, box.oppositeEnd.y}),
          std::max({box.baseStart.x, box.baseEnd.x, box.oppositeStart.x, box.oppositeEnd.x}),
          std::max({box.baseStart.y, box.baseEnd.y, box.oppositeStart.y, box.oppositeEnd.y})};
}
// True when the two rectangles overlap or touch: boxes whose bounds do not cannot meet.
inline bool LabelBoundsMeet(const jBox& a, const jBox& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// What the decluttering keeps for one drawing; owned by the draw context.
class jLabelList {
 public:
  struct Entry {
    jLabelBox box;
    std::u16string text;  // empty for a symbol or a rectangle kept clear
    bool symbol = false;  // a point symbol's box
    int32_t held = -1;    // a held symbol's index (HoldSymbol), else -1
    int32_t owner = -1;   // the street name that placed it (AddOwner), else -1
    jBox bounds{};        // LabelBoxBounds(box): most tests against the entry end there
    uint64_t serial = 0;  // the order entries were added in (set by the list)
  };
  // Draws a symbol moved by (dx, dy) pixels from its own place.
  using SymbolDraw = std::function<void(int32_t dx, int32_t dy)>;

  // Empties the list; a report set keeps what it held.
  void Clear();
  const std::vector<Entry>& Placed() const { return m_placed; }
  void Add(const jLabelBox& box, std::u16string_view text, bool symbol = false) {
    Append({box, std::u16string(text), symbol, -1, symbol ? -1 : m_owner, LabelBoxBounds(box)});
  }

  // While the waiting labels are placed, the street names are placed first and drawn after
  // every label, so a name placed early may still give its place to a later one and move
  // along its road (NamesYield): each street name is an owner of the boxes it places, with a
  // way to place it again.
  bool CollectingNames() const { return m_collectingNames; }
  // A new owner, placed again by place (true when it found a place).
  int32_t AddOwner(std::function<bool()> place) {
    m_owners.push_back(std::move(place));
    return static_cast<int32_t>(m_owners.size() - 1);
  }
  // The owner of the boxes added now; -1 none.
  int32_t Owner() const { return m_owner; }
  void SetOwner(int32_t owner) { m_owner = owner; }
  // Draws a street name's text once every label is placed (at once when not collecting).
  void DrawLater(std::function<void()> draw);
  // While set, a box tested meets no street name of another owner: those it covers are placed
  // again elsewhere (Displace); at most `attempts` times before the setting is cleared.
  bool NamesYield() const { return m_namesYield; }
  void SetNamesYield(bool on, int attempts = 0) {
    m_namesYield = on;
    m_displaceBudget = attempts;
  }
  // Adds the boxes of the current owner in place of the names of the owners given, which are
  // placed again clear of them, the held symbols of the entries yielding (indices of Placed(),
  // while SymbolsYield is set) moving aside first; when one of the names finds no place,
  // everything is as it was and false is returned.
  bool Displace(std::vector<int32_t> owners, const std::vector<jLabelBox>& boxes,
                std::u16string_view text, std::vector<size_t> yielding = {});
  // True for the names of a displacement under way (the one moving others and those moved):
  // they are not moved again by the names placed again.
  bool Moving(int32_t owner) const {
    return std::find(m_moving.begin(), m_moving.end(), owner) != m_moving.end();
  }

  // While the waiting labels are placed, point symbols are held: their boxes are recorded but
  // they are drawn only after every label (DrawHeldSymbols), so a street name that finds no
  // place clear of them may still take one over them (SymbolsYield), moving them aside or
  // leaving them out.
  bool HoldingSymbols() const { return m_holdingSymbols; }
  void SetHoldingSymbols(bool on) { m_holdingSymbols = on; }
  void HoldSymbol(const jLabelBox& box, SymbolDraw draw);
  bool HasHeldSymbols() const { return !m_held.empty(); }
  // While set, boxes tested meet no held symbol; the symbols under a box that is taken move
  // aside (by at most one and a half of their own size, clear of every label and symbol) or are
  // left out.
  bool SymbolsYield() const { return m_symbolsYield; }
  void SetSymbolsYield(bool on) { m_symbolsYield = on; }
  // Moves the held symbols of these entries of Placed() aside, or leaves them out.
  void MoveAsideOrDrop(std::vector<size_t> entries);
  // Draws the held symbols still placed, where they were moved to, and forgets them.
  void DrawHeldSymbols();

  // The glyphs laid along lines (one-way arrows) while the labels wait: those under a placed
  // name are taken out before the names are drawn (jErasableGlyphs.h).
  jErasableGlyphs& ErasableGlyphs();
  // Labels wait while deferring is on; place is called when the queue is placed. Ranks come
  // first (place names before point symbols before the other labels), then the priority (the
  // text size) within a rank.
  bool Deferring() const { return m_deferring; }
  void SetDeferring(bool on) { m_deferring = on; }
  // Each returns the label's place in the queue, for Reprioritise.
  size_t Defer(double priority, std::function<void()> place) {
    return Defer(jLabelRank::kLabel, priority, std::move(place));
  }
  // A label queued so knows nothing of what it was made from: the pass placing it is not kept.
  size_t Defer(int rank, double priority, std::function<void()> place) {
    m_unkept = true;
    return Queue(rank, priority, std::move(place));
  }
  // A label whose inputs were just noted (NoteInputs): a later pass of the same inputs may draw
  // what this one drew (jKeptLabelPass.h). The inputs must hold every value place reads that is
  // not the view's, the canvas's or the list's own.
  size_t DeferKept(int rank, double priority, std::function<void()> place) {
    m_inputs.Add(rank).Add(priority);
    return Queue(rank, priority, std::move(place));
  }
  // Where the functions that queue labels drawn on dc's canvas note what they are made from
  // (a street name notes each stretch of its road, queued with its name or not).
  jLabelInputs& NoteInputs(const void* dc) {
    if (m_inputsDc == nullptr) m_inputsDc = dc;
    if (dc != m_inputsDc) m_unkept = true;
    return m_inputs;
  }
  // A waiting label's priority, once what it waited for is known.
  void Reprioritise(size_t index, double priority) {
    if (index < m_queue.size()) m_queue[index].priority = priority;
  }
  // Called once when the waiting labels are taken, before they are ordered: the street names
  // join the pieces of road the map's cells gave them and settle their priorities.
  void BeforePlacing(std::function<void()> prepare) { m_prepare.push_back(std::move(prepare)); }
  // Off: names are left out of the queue (symbols still drawn), for a frame of the map alone
  // set beside a peer's drawn without names.
  void SetNamesShown(bool on) { m_namesShown = on; }
  bool NamesShown() const { return m_namesShown; }
  // The waiting labels, highest rank and priority first (equal ones in the order they came),
  // and an empty queue.
  std::vector<std::function<void()>> TakeDeferred();

  // The street names measured for the queue (jStreetNames.cpp): each once however many runs
  // its road has. Forgotten with the list's entries and once the queue has been placed.
  std::shared_ptr<street_names::NameMeasures>& NameMeasures() { return m_nameMeasures; }
  // The bent names' shapes kept from frame to frame (jShapedCurves.h): kept with the list.
  std::shared_ptr<street_names::ShapedCurves>& ShapedCurves() { return m_shapedCurves; }

  // The label passes kept for a later pass of the same inputs (jKeptLabelPass.h).
  jKeptLabelPasses& KeptPasses();

  // The frame's street-name report, filled while set (null: none).
  jStreetNameReport* Report() const { return m_report; }
  void SetReport(jStreetNameReport* report) { m_report = report; }

 private:
  struct Waiting {
    int rank;
    double priority;
    std::function<void()> place;
  };
  struct Held {
    SymbolDraw draw;
    int32_t dx = 0;
    int32_t dy = 0;
    bool dropped = false;
  };
  struct Pending {
    int32_t owner;
    std::function<void()> draw;
    uint64_t serial = 0;
  };
  friend void PlaceDeferredLabels(jDrawContext& context);
  friend class jKeptLabelPasses;

  size_t Queue(int rank, double priority, std::function<void()> place) {
    // A label left out has no place in the queue: Reprioritise passes it by.
    if (!m_namesShown && rank != jLabelRank::kSymbol) return SIZE_MAX;
    m_queue.push_back({rank, priority, std::move(place)});
    return m_queue.size() - 1;
  }
  // Forgets the waiting labels' inputs once their pass is placed.
  void ForgetInputs() {
    m_inputs.Clear();
    m_inputsDc = nullptr;
    m_unkept = false;
  }

  void Append(Entry entry) {
    entry.serial = m_nextSerial++;
    m_placed.push_back(std::move(entry));
  }
  // Removes the entries (or pending names) for which drop is true, keeping their order; while
  // a displacement may still be undone they are set aside for it.
  template <typename T, typename Drop>
  void Remove(std::vector<T>& items, std::vector<T>& removed, Drop drop);
  // Puts back what a displacement begun at the marks changed: the entries and pending names it
  // removed, in their places, and none it added.
  template <typename T>
  void Restore(std::vector<T>& items, std::vector<T>& removed, size_t removedMark,
               uint64_t serialMark);

  std::vector<Entry> m_placed;
  std::vector<Waiting> m_queue;
  std::vector<std::function<bool()>> m_owners;
  std::vector<Pending> m_pending;
  int32_t m_owner = -1;
  bool m_collectingNames = false;
  bool m_namesYield = false;
  int m_displaceBudget = 0;
  int m_displaceDepth = 0;
  std::vector<int32_t> m_moving;
  // While a displacement may be undone (m_undoable of them under way), what it removed waits
  // here: an undone one puts it back in place of copying the whole list before it begins.
  int m_undoable = 0;
  uint64_t m_nextSerial = 0;
  std::vector<Entry> m_removedPlaced;
  std::vector<Pending> m_removedPending;
  std::vector<std::function<void()>> m_prepare;
  std::vector<Held> m_held;
  bool m_deferring = false;
  bool m_namesShown = true;
  bool m_holdingSymbols = false;
  bool m_symbolsYield = false;
  jStreetNameReport* m_report = nullptr;
  std::shared_ptr<street_names::NameMeasures> m_nameMeasures;
  std::shared_ptr<street_names::ShapedCurves> m_shapedCurves;
  // What the waiting labels were made from, the canvas they draw on, and whether one of them
  // was queued without its inputs (or on another canvas).
  jLabelInputs m_inputs;
  const void* m_inputsDc = nullptr;
  bool m_unkept = false;
  std::shared_ptr<jKeptLabelPasses> m_keptPasses;
  std::shared_ptr<jErasableGlyphs> m_erasableGlyphs;
};

// The whole degrees of a text angle in tenths: (tenths + 5) / 10, brought into 0..359.
int32_t LabelBoxDegrees(int32_t angleTenths);

// The box of a label anchored at (x, y) with the estimated width and height (EstimateTextBox),
// the text angle in tenths of a degree and the alignment bits of the raster layer: horizontal
// (bits 0x06) 6 centre, 2 right, anything else left; vertical (bits 0x18) 8 bottom, 24
// baseline, anything else top. The base edge is 2 x width long, the box 3 x height across.
jLabelBox MakeLabelBox(int32_t x, int32_t y, double width, double height, int32_t angleTenths,
                       uint32_t align);

// True when the two boxes overlap or touch.
bool LabelBoxesMeet(const jLabelBox& a, const jLabelBox& b);
// True when the segment a-b crosses, touches or lies inside the box.
bool LabelBoxMeetsSegment(const jLabelBox& box, const jPoint& a, const jPoint& b);
// True when every corner of the box lies inside the rectangle (edges included).
bool LabelBoxInside(const jLabelBox& box, const jBox& rect);

// True when the box may be drawn: it meets no segment of the route outline and no placed label
// or symbol, no placed label of the same text lies within the box's length of it, and the list
// has room; the box is then recorded with its text. With the working-buffer switch off every
// box is free and nothing is recorded.
bool LabelBoxFree(jDrawContext& context, const jLabelBox& box, std::u16string_view text = {});
// LabelBoxFree for a label drawn in pieces (a name bent along a road, one box a character):
// every piece must be free, the same text is kept reachPx away from each; all pieces are then
// recorded, or none.
bool LabelPiecesFree(jDrawContext& context, const std::vector<jLabelBox>& pieces,
                     std::u16string_view text, double reachPx);
// True when the box meets a placed label with a text (a street name, a value label, a place
// name): a glyph laid along a line there is left out.
bool GlyphUnderText(const jDrawContext& context, const jLabelBox& box);
// Records the box of a drawn symbol, untested, while there is room.
void RecordSymbolBox(jDrawContext& context, const jLabelBox& box);
// True when a point symbol's box may be drawn: it meets no placed label, symbol nor rectangle
// kept clear; the box is then recorded.
bool SymbolBoxFree(jDrawContext& context, const jLabelBox& box);
// A point symbol whose box is free (SymbolBoxFree) is drawn (draw(0, 0)), or held while the
// list holds symbols; one under a placed label or symbol is left out.
void PlaceSymbol(jDrawContext& context, const jLabelBox& box, jLabelList::SymbolDraw draw);

// The labels and symbols recorded in this drawing, and entry i of them (0 <= i < count).
int32_t PlacedLabelCount(const jDrawContext& context);
jLabelBox PlacedLabel(const jDrawContext& context, int32_t index);

// Labels wait from construction (when the context is not deferring already) and the waiting
// ones are placed at destruction: the drawing of one view.
class jDeferredLabels {
 public:
  explicit jDeferredLabels(jDrawContext& context);
  ~jDeferredLabels();
  jDeferredLabels(const jDeferredLabels&) = delete;
  jDeferredLabels& operator=(const jDeferredLabels&) = delete;

 private:
  jDrawContext& m_context;
  bool m_started = false;
};

// Places the labels waiting in the context's queue, highest priority first. Called by the
// drawing pass after each map, before the list is emptied.
void PlaceDeferredLabels(jDrawContext& context);
