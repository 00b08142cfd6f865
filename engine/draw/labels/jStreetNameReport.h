// What the street-name placement of one frame did, for the render tool's --label-report: every
// named road seen in the frame with the longest piece of it in view that could carry a name,
// the width of its name as it would be drawn (the short form where the road has no room for
// the whole name), and how many of its names were drawn.
//
// The room is measured here, apart from the placer's own measures, so the report tells how
// well the placer does rather than repeating its judgement: a piece lies in the view, clear of
// what the placer keeps clear (the compass, the scale bar), runs without a turn sharper than
// kReportMaxTurnDeg over one text height, and its headings stay within a quarter turn and a
// letter's lean of one reading direction (text along it reads upright). A road is eligible for
// a name when that room reaches its drawn name's width; a road is in view when any piece of it
// is.
//
// It also keeps every box the frame's maps placed, so a caller can check that none overlap.
// The report is the caller's; the draw context's label list points to it while it is set
// (jLabelList::SetReport) and the label routines fill it. Pixels throughout.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/draw/labels/jLabelBoxes.h"

// The sharpest turn, over one text height, of a piece of road the report counts as room.
inline constexpr double kReportMaxTurnDeg = 45.0;

// The longest piece of a polyline inside rect, and outside the rectangles kept clear (the
// compass, the scale bar: no name goes there), that runs without a sharp turn and reads upright,
// in pixels along the road.
double ReportRoomInView(const jPointD* points, int32_t n, const jBox& rect, double textHeight,
                        const std::vector<jBox>& keptClear = {});
// The rectangles the list keeps clear of labels (its entries with neither text nor symbol).
std::vector<jBox> KeptClearBoxes(const jLabelList& list);

class jStreetNameReport {
 public:
  struct Road {
    double roomPx = 0.0;       // the longest piece of a road of this name that could carry it
    double nameWidthPx = 0.0;  // its name as drawn: the short form when the whole one has no room
    int32_t labels = 0;        // names drawn
    bool InView() const { return roomPx > 0.0; }
    bool Eligible() const { return nameWidthPx > 0.0 && roomPx >= nameWidthPx; }
  };

  // A piece of the road named name: its room and the widths of its whole and short names.
  void Seen(std::u16string_view name, double roomPx, double wholeWidthPx, double shortWidthPx);
  void Labelled(std::u16string_view name);
  // The labels and symbols one map of the frame placed, kept as its list is emptied.
  void KeepPlaced(const std::vector<jLabelList::Entry>& placed) {
    m_placed.insert(m_placed.end(), placed.begin(), placed.end());
  }
  const std::vector<jLabelList::Entry>& Placed() const { return m_placed; }
  void Clear() {
    m_roads.clear();
    m_wholeWidths.clear();
    m_shortWidths.clear();
    m_placed.clear();
  }

  const std::map<std::u16string, Road>& Roads() const { return m_roads; }
  int32_t EligibleCount() const;
  int32_t EligibleLabelledCount() const;
  int32_t InViewCount() const;
  int32_t InViewLabelledCount() const;

 private:
  std::map<std::u16string, Road> m_roads;
  std::map<std::u16string, double> m_wholeWidths;
  std::map<std::u16string, double> m_shortWidths;
  std::vector<jLabelList::Entry> m_placed;
};
