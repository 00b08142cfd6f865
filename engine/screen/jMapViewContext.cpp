/*
 * Adds no GPS behaviour: the port state is always 0, the automatic re-route does nothing, and
 * destruction stops the power thread.
 */
#include "engine/screen/jMapViewContext.h"

jMapViewContext::jMapViewContext(platform::fw::PresentTarget* display) : jScreenContext(display) {}

jMapViewContext::~jMapViewContext() { StopPowerThread(); }

int jMapViewContext::GetPortState() { return 0; }

void jMapViewContext::CheckAutoReroute() {}

void jMapViewContext::Present(DeviceContext dc, const jBox& rect) {
  jScreenContext::Present(dc, rect);
  DrawDragRect(dc);
  ShowFrame(dc, rect);
}
