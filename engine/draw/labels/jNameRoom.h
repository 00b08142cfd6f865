// The room a road offers its name: the longest piece of it, in view pixels, that can carry a
// text of a given height. The piece lies inside the view without leaving it (a name never
// spans a gap where the road runs out of the view), no sharp bend breaks it (a corner, or the
// far end of a road that runs out and back along a pier, where the road over one text height
// before a point and over one text height after it meet at more than 60 degrees) and a name
// along it reads upright all the way (every heading of the road, taken over a text height,
// within 90 degrees and the letters' lean of one reading direction). A road below
// kNameEligibleShare times its whole name's width is measured with the short form of the name,
// and names of roads with the least room to spare are placed first.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

// Letters of a name bent along its road may lean this far past the vertical, tenths of a
// degree.
inline constexpr int32_t kNameLeanTenths = 300;
// Below this many times the whole name's width, the placer's order measures a road's room
// against the short form of its name.
inline constexpr double kNameEligibleShare = 1.3;

double LongestCarryingPiece(const jPointD* points, int32_t n, const jBox& rect,
                            double textHeight);
double LongestCarryingPiece(const jPoint* points, int32_t n, const jBox& rect,
                            double textHeight);
