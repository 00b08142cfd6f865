#include "engine/draw/labels/jLabelParts.h"

#include <algorithm>
#include <cstdint>

#include "engine/draw/jDrawContext.h"
#include "engine/draw/jDrawList.h"
#include "engine/draw/jNightPalette.h"

namespace label_parts {
namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

bool FailsScaleLimit(const jLabelPainter& painter, const jAttribute& attribute) {
  return painter.drawList != nullptr && painter.drawList->FailsScaleLimit(attribute);
}

PlateText SplitPlate(std::u16string_view text) {
  PlateText out;
  out.text = text;
  if (text.empty() || text[0] != u'~') return out;
  out.plate = true;
  if (text.size() > 1 && text[1] == u'r') {
    out.coloured = true;
    // Eight digits fill the value; the colour keeps the low three bytes.
    for (size_t i = 2; i < text.size() && i < 10; ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) break;
      out.rgb = (out.rgb << 4) | static_cast<uint32_t>(digit);
    }
  }
  const size_t second = text.find(u'~', 1);
  out.text = second == std::u16string_view::npos ? text.substr(1) : text.substr(second + 1);
  return out;
}

uint32_t PlateColour(const jDrawContext& context, uint32_t rgb) {
  return context.NightColorPale(
      context.MakeColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// A map text's fill: the text remap of the palette, then kept light at night.
uint32_t LabelTextColour(const jDrawContext& context, uint32_t colour) {
  return NightTextColor(context.NightColor(colour), context.IsNight());
}

// The decluttering of one label: it lies wholly inside the view and LabelBoxFree takes it.
// Nothing is tested while the working buffer is off.
bool PlaceBox(jDrawContext& context, const jLabelBox& box, std::u16string_view text) {
  if (!context.workBuffer.IsOn()) return true;
  const jBox view = context.GetViewRect();
  if (view.right > view.left && view.bottom > view.top && !LabelBoxInside(box, view)) {
    return false;
  }
  return LabelBoxFree(context, box, text);
}

int32_t TiltedLabelTop(const jDrawContext& context) {
  const jBox view = context.GetViewRect();
  const int32_t top = context.horizonFlag != 0 ? std::max(view.top, context.horizonRow) : view.top;
  return static_cast<int32_t>(
      std::min<int64_t>(int64_t{top} + (int64_t{view.bottom} - view.top) / kTiltedBandDivisor,
                        view.bottom));
}

}  // namespace label_parts
