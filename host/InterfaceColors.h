// The interface colours of the program's own dialogs and buttons, taken from the system once
// at start-up, with their night forms: a grey of two thirds of the day colour's red.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace shellbase {

struct InterfaceColors {
  platform::gdi::ColorRef face = 0;
  platform::gdi::ColorRef highlight = 0;  // kept, not drawn
  platform::gdi::ColorRef frame = 0;
  platform::gdi::ColorRef nightFace = 0;
  platform::gdi::ColorRef nightHighlight = 0;
  platform::gdi::ColorRef nightFrame = 0;
  platform::gdi::ColorRef nightText = 0xAAAAAA;
};

// The grey of floor(2/3 x red) in all three components.
platform::gdi::ColorRef NightForm(platform::gdi::ColorRef day);
// Made from the system colours on first use.
const InterfaceColors& Colors();
// Tests: the colours from these day colours (faces, highlights, frames).
void SetInterfaceColors(platform::gdi::ColorRef face, platform::gdi::ColorRef highlight,
                        platform::gdi::ColorRef frame);
// Night: the document's night palette (day without a document).
bool IsNight();
platform::gdi::ColorRef GetFaceColor();

}  // namespace shellbase
