// The label decluttering of one drawing: every text label and street name placed on the map
// records its box in the draw context's placed-label list, and a later label whose box edges
// cross or touch a recorded box's edges, or the route outline, is dropped.
//
// A label box is the estimated rectangle of a label as two parallel edges: the base edge along
// the text's direction through the anchor, and the opposite edge, the base edge moved across the
// text by three times the estimated text height. Only edges are compared, so a box lying wholly
// inside another is not found.
//
// The placed-label list lives in the draw context's working buffer (jWorkBuffer, 4096 bytes):
// packed 8-byte points (x, y as 32-bit integers), four per label in the order base start, base
// end, opposite start, opposite end; its used length counts the bytes. Labels are recorded while
// fewer than kMaxPlacedLabelPoints points are stored (127 labels); a label that no longer fits
// is still drawn, unrecorded. The drawing pass empties the list at the start of each view
// drawing and after each map, so labels of different maps never meet. The working buffer's
// switch turns the whole test on and off.
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"

class jDrawContext;

struct jLabelBox {
  jPoint baseStart;
  jPoint baseEnd;
  jPoint oppositeStart;
  jPoint oppositeEnd;
};
static_assert(sizeof(jLabelBox) == 32);

// Points recorded at most: 127 labels of 4 points.
inline constexpr int32_t kMaxPlacedLabelPoints = 508;
inline constexpr int32_t kPointsPerLabelBox = 4;

// The whole degrees of a text angle in tenths: (tenths + 5) / 10, brought into 0..359.
int32_t LabelBoxDegrees(int32_t angleTenths);

// The box of a label anchored at (x, y) with the estimated width and height (EstimateTextBox),
// the text angle in tenths of a degree and the alignment bits of the raster layer: horizontal
// (bits 0x06) 6 centre, 2 right, anything else left; vertical (bits 0x18) 8 bottom, 24
// baseline, anything else top. The base edge is 2 x width long.
jLabelBox MakeLabelBox(int32_t x, int32_t y, double width, double height, int32_t angleTenths,
                       uint32_t align);

// True when the box may be drawn: neither of its two edges crosses or touches a segment of the
// route outline or an edge of a placed label. The box is then recorded when there is room. With
// the working-buffer switch off every box is free and nothing is recorded.
bool LabelBoxFree(jDrawContext& context, const jLabelBox& box);

// The labels recorded in this drawing, and label i of them (0 <= i < count).
int32_t PlacedLabelCount(const jDrawContext& context);
jLabelBox PlacedLabel(const jDrawContext& context, int32_t index);
