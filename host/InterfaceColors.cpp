/*
 * Keeps one process-wide set of interface colours, built on first use from the system's button
 * face, button highlight and active caption colours, each paired with its night grey. Tests
 * overwrite the stored set through SetInterfaceColors. GetFaceColor picks the day or night face by
 * asking the installed host for its palette.
 */
#include "host/InterfaceColors.h"

#include "platform/gdi/SysColor.h"
#include "host/ShellHost.h"

namespace shellbase {

namespace {
InterfaceColors Make(platform::gdi::ColorRef face, platform::gdi::ColorRef highlight,
                     platform::gdi::ColorRef frame) {
  InterfaceColors c;
  c.face = face;
  c.highlight = highlight;
  c.frame = frame;
  c.nightFace = NightForm(face);
  c.nightHighlight = NightForm(highlight);
  c.nightFrame = NightForm(frame);
  return c;
}

InterfaceColors& Stored() {
  using platform::gdi::GetSysColor;
  using platform::gdi::kSysColorIndexFlag;
  // A function-local static is built on the first call only, so the system colours are read once;
  // SetInterfaceColors later writes over this same object.
  static InterfaceColors colors =
      Make(GetSysColor(kSysColorIndexFlag | platform::gdi::kColorBtnFace),
           GetSysColor(platform::gdi::kColorBtnHighlight),
           GetSysColor(platform::gdi::kColorActiveCaption));
  return colors;
}
}  // namespace

// Only the low byte, red, counts. Red 0xC0 (192) gives 192 * 2 / 3 = 128, returned as 0x808080,
// and the day colour's green and blue are dropped.
platform::gdi::ColorRef NightForm(platform::gdi::ColorRef day) {
  const uint32_t red = day & 0xFF;
  const uint32_t grey = red * 2 / 3;
  return grey | (grey << 8) | (grey << 16);
}

const InterfaceColors& Colors() { return Stored(); }

void SetInterfaceColors(platform::gdi::ColorRef face, platform::gdi::ColorRef highlight,
                        platform::gdi::ColorRef frame) {
  Stored() = Make(face, highlight, frame);
}

// Without an installed host there is no document, so the palette is never asked and the day
// colours apply.
bool IsNight() { return HasDocument() && Host().IsNightPalette(); }

platform::gdi::ColorRef GetFaceColor() { return IsNight() ? Colors().nightFace : Colors().face; }

}  // namespace shellbase
