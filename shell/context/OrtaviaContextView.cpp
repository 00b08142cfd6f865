// The context's view moves, keys, redraw requests and the commands it reflects in the
// command bar (see OrtaviaContext.h for where the other overrides live).
#include <cmath>

#include "engine/core/points/jPointList.h"
#include "engine/core/jRouterTypes.h"
#include "platform/fw/controls/Menu.h"
#include "shell/commands/CommandIds.h"
#include "shell/context/ContextHost.h"
#include "shell/context/ContextStrings.h"
#include "shell/context/OrtaviaContext.h"
#include "ui/toolkit/skin/InterfaceText.h"

#include "engine/core/jContextLock.h"

namespace shell {

namespace {

// Menus 209 (English) and 210 (Russian): the view and route pop-up of the context-menu key.
platform::fw::Menu ViewPopupMenu(int codePage) {
  platform::fw::Menu menu = platform::fw::Menu::FromTable({
      {0, kCmdZoomIn, u"@menu_zoom_in"},
      {0, kCmdZoomOut, u"@menu_zoom_out"},
      {0, kCmdStepBack, u"@menu_step_back"},
      {0, 0, u""},
      {0, kCmdNorthUp, u"@menu_orient_to_north"},
      {0, kCmdBookmarks, u"@menu_bookmarks"},
      {0, 0, u""},
      {0, kCmdRouteOverview, u"@popup_route_overview"},
      {0, kCmdRemoveRoute, u"@popup_remove_route"},
  });
  toolkit::TranslateMenu(menu, codePage);
  return menu;
}

}  // namespace

bool OrtaviaContext::MoveStatus(bool moved, uint32_t englishId) {
  if (moved) {
    const bool ru = static_cast<uint32_t>(GetCodePage()) == kCyrillicUiCodePage;
    m_pendingStatusId.store(ru ? englishId + 1 : englishId);
  }
  return moved;
}

bool OrtaviaContext::SetView(double scale, const jGeoPoint* point, const jPoint* anchor) {
  if (wakingUp.load() != 0) return false;
  return jGPSContext::SetView(scale, point, anchor);
}

bool OrtaviaContext::ViewBack() {
  bool moved = false;
  {
    // The GPS thread's moves add to the history under the view lock.
    jContextLock view(*this, &jContext::LockView);
    moved = jGPSContext::ViewBack();
  }
  return MoveStatus(moved, kStrStepBack);
}

bool OrtaviaContext::ZoomToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      double factor) {
  return MoveStatus(jGPSContext::ZoomToScreenRect(x1, y1, x2, y2, factor), kStrScaling);
}

bool OrtaviaContext::PanLeft() { return MoveStatus(jGPSContext::PanLeft(), kStrMovingLeft); }
bool OrtaviaContext::PanUp() { return MoveStatus(jGPSContext::PanUp(), kStrMovingUp); }
bool OrtaviaContext::PanRight() { return MoveStatus(jGPSContext::PanRight(), kStrMovingRight); }
bool OrtaviaContext::PanDown() { return MoveStatus(jGPSContext::PanDown(), kStrMovingDown); }
bool OrtaviaContext::ZoomIn() { return MoveStatus(jGPSContext::ZoomIn(), kStrZoomingIn); }
bool OrtaviaContext::ZoomOut() { return MoveStatus(jGPSContext::ZoomOut(), kStrZoomingOut); }

bool OrtaviaContext::CenterOnScreenPoint(int32_t x, int32_t y) {
  const bool moved = jGPSContext::CenterOnScreenPoint(x, y);
  // A smooth drag shows the move itself: no caption over it.
  if (Value("SmoothDrag") != 0) return moved;
  return MoveStatus(moved, kStrMoving);
}

int OrtaviaContext::OnKeyRight(int32_t x, int32_t y) {
  if (keyMode == 0) return jGPSContext::OnKeyRight(x, y);
  ShowViewPopup();
  return 0;
}

int OrtaviaContext::OnPointAction(int32_t x, int32_t y) {
  // The key toggles and the centring of the scrolling keys are the drawing level's; the zooming
  // keys open the view's tap menu instead.
  if (x == kKeyShortPress || x == kKeyHeld || keyMode == 0) {
    return jGPSContext::OnKeyAction(x, y);
  }
  if (Host() != nullptr) Host()->ShowTapMenu(x, y);
  return 0;
}

int OrtaviaContext::RequestJamReport(int32_t chart) {
  // The chart goes along as an identity for the question's answer; the frame never reads it.
  if (Host() != nullptr) {
    Host()->PostToFrame(kMsgJamReportQuestion, static_cast<uintptr_t>(chart),
                        reinterpret_cast<intptr_t>(CurrentChartSet()));
  }
  return 1;
}

void OrtaviaContext::SetFollowPosition(int on, int argument) {
  jGPSContext::SetFollowPosition(on, argument);
  if (Host() != nullptr) Host()->CheckCommandButton(kCmdShowPosition, follow.load() != 0);
}

void OrtaviaContext::SetStylusSelect(int value) {
  m_stylusSelect = static_cast<uint8_t>(value);
  if (Host() != nullptr) Host()->CheckCommandButton(kCmdStylusSelect, value == 0);
}

void OrtaviaContext::Invalidate(int full) {
  int32_t dx = 0;
  int32_t dy = 0;
  // A key scroll shows the moved buffer itself; a plain redraw would snap it back.
  if (full == 0 && GetScrollOffset(dx, dy) != 0) return;
  jGPSContext::Invalidate(full);
  if (Host() != nullptr) Host()->InvalidateViews();
}

void OrtaviaContext::ShowViewPopup() {
  if (Host() == nullptr) return;
  platform::fw::Menu menu = ViewPopupMenu(GetCodePage());
  const jRouter* router = RouterOf(CurrentChartSet());
  const bool route = routeLineActive != 0 || (router != nullptr && router->HasRoute());
  if (!route) {
    menu.EnableItem(kCmdRouteOverview, false);
    menu.EnableItem(kCmdRemoveRoute, false);
  }
  if (GetRotation() == 0.0) menu.EnableItem(kCmdNorthUp, false);
  if (Bookmarks().Head() == nullptr) menu.EnableItem(kCmdBookmarks, false);
  Host()->TrackViewMenu(menu);
}

}  // namespace shell
