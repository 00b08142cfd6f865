// What the street-name placement of one frame did, for the render tool's --label-report: every
// named road seen in the frame with the longest piece of it that can carry its name
// (LongestCarryingPiece: in the view, unbroken by sharp bends, readable upright) and the width
// of its name, and how many of its names were drawn. A road is eligible for a name when that
// length reaches kNameEligibleShare times the name's width.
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

#include "engine/draw/labels/jLabelBoxes.h"

inline constexpr double kNameEligibleShare = 1.3;

class jStreetNameReport {
 public:
  struct Road {
    double drawnPx = 0.0;     // the longest piece of a road of this name that can carry it
    double nameWidthPx = 0.0;  // the widest measure of its name
    int32_t labels = 0;        // names drawn
    bool Eligible() const { return nameWidthPx > 0.0 && drawnPx >= kNameEligibleShare * nameWidthPx; }
  };

  void Seen(std::u16string_view name, double drawnPx, double nameWidthPx);
  void Labelled(std::u16string_view name);
  // The labels and symbols one map of the frame placed, kept as its list is emptied.
  void KeepPlaced(const std::vector<jLabelList::Entry>& placed) {
    m_placed.insert(m_placed.end(), placed.begin(), placed.end());
  }
  const std::vector<jLabelList::Entry>& Placed() const { return m_placed; }
  void Clear() {
    m_roads.clear();
    m_placed.clear();
  }

  const std::map<std::u16string, Road>& Roads() const { return m_roads; }
  int32_t EligibleCount() const;
  int32_t EligibleLabelledCount() const;

 private:
  std::map<std::u16string, Road> m_roads;
  std::vector<jLabelList::Entry> m_placed;
};
