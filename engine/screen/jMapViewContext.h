// A screen context without a GPS receiver: the map on the display, dragged and zoomed, as the
// frame tools show it in a window. The GPS level's answers are the neutral ones (no port open, no
// automatic re-route), and a frame ends as the GPS level ends it: the rubber band drawn again
// over the new frame, then the second buffer shown on the window.
#pragma once

#include "engine/screen/jScreenContext.h"

class jMapViewContext : public jScreenContext {
 public:
  explicit jMapViewContext(platform::fw::PresentTarget* display);
  ~jMapViewContext() override;

  int GetPortState() override;
  void CheckAutoReroute() override;
  void Present(DeviceContext dc, const jBox& rect) override;
};
