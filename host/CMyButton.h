// The program's owner-drawn push button: a flat rounded button in the interface colours that
// follows the night palette.
#pragma once

#include "platform/fw/controls/Controls.h"

namespace shellbase {

class CMyButton : public platform::fw::ButtonControl {
 public:
  explicit CMyButton(uint32_t id) : ButtonControl(id) {}

  void DrawItem(platform::gdi::Dc& dc, uint32_t state, const platform::gdi::Rect& rect) override;

  // The colours a state draws with (steps 1 and 2).
  struct Look {
    platform::gdi::ColorRef background = 0;
    platform::gdi::ColorRef frame = 0;
    platform::gdi::ColorRef fill = 0;
    platform::gdi::ColorRef text = 0;
  };
  static Look LookFor(uint32_t state, bool night);
};

}  // namespace shellbase
