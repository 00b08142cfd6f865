// The map view's keys, its keyboard cursor, the crosshair of context-menu mode 2 and the double
// click.
//
// A key press on the map is one step of a keyboard scroll (the arrows' direction, or a zero
// step for any other handled key); its release ends the scroll or runs the key's action. The
// keyboard cursor is the zoom frame left off the view's centre: while it is up, the arrow keys
// move it, Enter ends the scroll at it and the zoom keys zoom about it.
#include <algorithm>
#include <cstdint>

#include "engine/core/jContextLock.h"
#include "platform/ShellServices.h"
#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "shell/commands/CommandIds.h"
#include "shell/commands/CommandSet.h"
#include "shell/view/MapButtonLayout.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/view/OrtaviaView.h"
#include "host/DeviceDependent.h"

namespace shell {
namespace {

// The hardware keys' actions, in the order of the document's key codes.
enum KeyActionId : int {
  kActZoomIn = 0,
  kActZoomOut = 1,
  kActStepBack = 2,
  kActPosition = 3,
  kActBookmarks = 4,
  kActAddBookmark = 5,
  kActFind = 6,
  kActHighlightOff = 7,
  kActRouteOverview = 8,
  kActLegend = 9,
  kActEditRoute = 10,
  kActLoadRoute = 11,
  kActSaveRoute = 12,
  kActRemoveRoute = 13,
  kActGps = 14,
  kActParking = 15,
  kActUpdate = 16,
  kActJams = 17,
  kActFullScreen = 18,
  kActNightPalette = 19,
  kActMinimize = 20,
  kActSwitchScreen = 21,
  kActScreenshot = 22,
  kActExit = 23,
  kActLeft = 24,
  kActUp = 25,
  kActRight = 26,
  kActDown = 27,
  kActCursor = 28,
};
// The document's commands that key actions run.
struct CommandAction {
  int action;
  uint32_t command;
};
constexpr CommandAction kCommandActions[] = {
    {kActPosition, kCmdShowPosition},       {kActBookmarks, kCmdBookmarks},
    {kActFind, kCmdFind},                   {kActHighlightOff, kCmdHighlightOff},
    {kActRouteOverview, kCmdRouteOverview}, {kActLegend, kCmdLegend},
    {kActEditRoute, kCmdEditRoute},         {kActLoadRoute, kCmdLoadRoute},
    {kActSaveRoute, kCmdSaveRoute},         {kActRemoveRoute, kCmdRemoveRoute},
    {kActGps, kCmdGps},                     {kActUpdate, kCmdTrafficUpdate},
    {kActJams, kCmdJams},                   {kActFullScreen, kCmdFullScreen},
    {kActNightPalette, kCmdNightPalette},
};

// No-signal answer of the fix state.
constexpr int kFixNoSignal = 2;

// The direction of an arrow key, (0, 0) for any other.
jPoint ArrowDirection(uint32_t key) {
  switch (key) {
    case platform::fw::kVkLeft: return {-1, 0};
    case platform::fw::kVkUp: return {0, -1};
    case platform::fw::kVkRight: return {1, 0};
    case platform::fw::kVkDown: return {0, 1};
    default: return {0, 0};
  }
}

jPoint ActionDirection(int action) {
  switch (action) {
    case kActLeft: return {-1, 0};
    case kActUp: return {0, -1};
    case kActRight: return {1, 0};
    case kActDown: return {0, 1};
    default: return {0, 0};
  }
}

bool IsStep(const jPoint& direction) { return direction.x != 0 || direction.y != 0; }

}  // namespace


int OrtaviaView::KeyAction(uint32_t key) const {
  const OrtaviaDoc* doc = Document();
  if (doc == nullptr || key == 0) return -1;
  for (int i = 0; i < kHardwareKeyCount; ++i) {
    if (doc->buttons[static_cast<size_t>(i)] == key) return i;
  }
  for (int i = 0; i < kButtons2Actions; ++i) {
    if (doc->buttons2[static_cast<size_t>(i)] == key) return kHardwareKeyCount + i;
  }
  // "Joystick": the action key, then left, up, right and down.
  for (int i = 1; i < kJoystickKeyCount; ++i) {
    if (doc->joystick[static_cast<size_t>(i)] == key) return kActLeft + i - 1;
  }
  if (doc->joystick[0] == key) return kActCursor;
  return -1;
}

void OrtaviaView::OnKeyDown(uint32_t key, uint32_t repeatCount) {
  OrtaviaContext* context = Context();
  const int action = KeyAction(key);
  const jPoint direction = m_keyCursor ? ArrowDirection(key) : ActionDirection(action);
  const bool zeroStep = action >= 0 || (m_keyCursor && key == platform::fw::kVkReturn);
  if (context == nullptr || (!IsStep(direction) && !zeroStep)) {
    View::OnKeyDown(key, repeatCount);
    return;
  }
  const int32_t n = static_cast<int32_t>(std::min<uint32_t>(std::max<uint32_t>(repeatCount, 1),
                                                            INT32_MAX));
  int changed = 0;
  {
    jContextLock view(*context, &jContext::LockView);
    const int32_t dx = direction.x * n;
    const int32_t dy = direction.y * n;
    if (m_keyCursor && IsStep(direction)) {
      int32_t offsetX = 0;
      int32_t offsetY = 0;
      if (context->GetScrollOffset(offsetX, offsetY) != 0) {
        // The cursor is the zoom frame: the step moves it rather than the map.
        context->EnterZoomKeys();
        changed = context->KeyScroll(nullptr, dx, dy);
        context->LeaveZoomKeys();
      } else {
        changed = context->KeyScroll(nullptr, dx, dy);
        m_keyCursor = false;
      }
    } else {
      changed = context->KeyScroll(nullptr, dx, dy);
    }
  }
  if (m_keyDownCount < UINT8_MAX) ++m_keyDownCount;
  if (changed != 0) Redraw();
}

void OrtaviaView::OnKeyUp(uint32_t key) {
  OrtaviaContext* context = Context();
  if (context == nullptr || m_keyDownCount == 0) {
    View::OnKeyUp(key);
    return;
  }
  m_keyDownCount = 0;
  const int action = KeyAction(key);
  if (m_keyCursor && KeyUpInCursorMode(key, action)) return;
  if (action < 0) return;
  if (RunKeyAction(action) != 0) Redraw();
  if (action >= kActLeft && action <= kActCursor) {
    // A cursor step that leaves a scroll offset puts the arrows on the cursor.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    jContextLock view(*context, &jContext::LockView);
    m_keyCursor = context->GetScrollOffset(offsetX, offsetY) != 0;
  }
}

bool OrtaviaView::KeyUpInCursorMode(uint32_t key, int action) {
  OrtaviaContext* context = Context();
  const jPoint direction = ArrowDirection(key);
  if (IsStep(direction)) {
    int changed = 0;
    {
      jContextLock view(*context, &jContext::LockView);
      changed = context->KeyScrollEnd(nullptr, direction.x, direction.y);
    }
    if (changed != 0) Redraw();
    return true;
  }
  if (action == kActZoomIn || action == kActZoomOut) {
    m_keyCursor = false;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool moved = false;
    {
      jContextLock view(*context, &jContext::LockView);
      if (context->GetScrollOffset(offsetX, offsetY) != 0) {
        const jBox rect = context->GetViewRect();
        const int64_t x = (int64_t{rect.left} + rect.right) / 2 + offsetX;
        const int64_t y = (int64_t{rect.top} + rect.bottom) / 2 + offsetY;
        // The offset is used up here: left behind, it would hold back every later redraw.
        context->ResetScroll();
        context->CenterOnScreenPoint(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                                     static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
        if (action == kActZoomIn) {
          context->ZoomIn();
        } else {
          context->ZoomOut();
        }
        moved = true;
      }
    }
    if (moved) Redraw();
    return true;
  }
  m_keyCursor = false;
  if (key == platform::fw::kVkReturn) {
    int changed = 0;
    {
      jContextLock view(*context, &jContext::LockView);
      changed = context->KeyScrollEnd(nullptr, 0, 0);
    }
    if (changed != 0) Redraw();
    return true;
  }
  Redraw();
  return false;
}

int OrtaviaView::RunKeyAction(int action) {
  OrtaviaContext* context = Context();
  OrtaviaDoc* doc = Document();
  for (const CommandAction& entry : kCommandActions) {
    if (entry.action != action) continue;
    // While the map follows the position, the key gives the position back only to a silent
    // receiver.
    if (action == kActPosition && context->follow.load() != 0 &&
        context->GetFixState() != kFixNoSignal) {
      return 0;
    }
    OnCommand(entry.command);
    return 0;
  }
  const jPoint direction = ActionDirection(action);
  switch (action) {
    case kActZoomIn: return context->ZoomIn() ? 1 : 0;
    case kActZoomOut: return context->ZoomOut() ? 1 : 0;
    case kActStepBack: return context->ViewBack() ? 1 : 0;
    case kActParking:
      // The command set's parking switch, which also restarts the parked count and time.
      if (doc != nullptr) {
        ToggleParking(*doc);
      } else {
        context->parking = context->parking != 0 ? 0 : 1;
      }
      return 1;
    case kActMinimize:
      if (doc != nullptr && doc->pauseGps) context->PauseGps();
      if (platform::fw::Window* top = TopLevel()) top->Minimise();
      return 0;
    case kActSwitchScreen:
      context->SetViewMode(context->CameraOn() ? 0 : context->startupViewMode);
      return 1;
    case kActExit:
      if (platform::fw::Window* top = TopLevel()) top->PostMessage(platform::fw::kWmClose);
      return 0;
    case kActLeft:
    case kActUp:
    case kActRight:
    case kActDown: {
      jContextLock view(*context, &jContext::LockView);
      return context->KeyScrollEnd(nullptr, direction.x, direction.y);
    }
    case kActCursor: {
      context->LeaveZoomKeys();
      jContextLock view(*context, &jContext::LockView);
      return context->KeyScrollEnd(nullptr, 0, 0);
    }
    case kActAddBookmark:
      AddBookmarkAtPosition();
      return 0;
    case kActScreenshot:
      if (doc != nullptr) doc->MakeScreenshotAndTell();
      return 0;
    default:
      return 0;
  }
}

void OrtaviaView::AddBookmarkAtPosition() {
  OrtaviaContext* context = Context();
  OrtaviaDoc* doc = Document();
  if (context == nullptr || doc == nullptr) return;
  jGeoPoint point;
  if (context->GetGpsPosition(&point, nullptr, nullptr) == 0) {
    jContextLock view(*context, &jContext::LockView);
    const jBox rect = context->GetViewRect();
    const int32_t x = (rect.left + rect.right + 1) / 2;
    const int32_t y = (rect.top + rect.bottom + 1) / 2;
    if (!context->ScreenToGeo(x, y, point.latitude, point.longitude)) return;
  }
  std::u16string added;
  {
    jContextLock maps(*context, &jContext::LockMapData);
    if (jPointNode* node = context->AddBookmark(point.latitude, point.longitude)) {
      added = node->Name();
    }
  }
  if (added.empty() || !doc->SaveBookmarks()) return;
  platform::Beep(platform::kBeepExclamation);
  // Many machines have no sound: the notice says what the key did.
  doc->TellBookmarkAdded(added);
}

// ---- Crosshair

void OrtaviaView::SetCrosshair(const jPoint* point) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  const uint32_t buttons = context->TouchButtons();
  if (point != nullptr) {
    context->SetValue("TouchButtons2", static_cast<int32_t>(buttons | kButtonCompass));
    jGeoPoint geo;
    jContextLock view(*context, &jContext::LockView);
    if (context->ScreenToGeo(point->x, point->y, geo.latitude, geo.longitude)) {
      m_crosshair = geo;
    } else {
      m_crosshair.reset();
    }
    // The screen context draws it as its marker position, which the position buttons then act
    // at; the last tap point stays what it was.
    context->SetPosition(m_crosshair ? &*m_crosshair : nullptr);
  } else {
    KillTimer(kCrosshairTimerId);
    if ((buttons & kButtonCompass) != 0) {
      context->SetValue("TouchButtons2",
                        static_cast<int32_t>(buttons & ~(kButtonCompass | kButtonInfo)));
    }
    m_crosshair.reset();
    context->SetPosition(nullptr);
  }
  Redraw();
}

void OrtaviaView::ActAtPosition(int32_t code) {
  OrtaviaContext* context = Context();
  const OrtaviaDoc* doc = Document();
  if (context == nullptr || doc == nullptr || doc->contextMenuMode != 2) return;
  jPoint position;
  {
    jContextLock view(*context, &jContext::LockView);
    position = context->PositionToScreen();
  }
  if (position.x <= 0 || position.y <= 0) return;
  SetCrosshair(nullptr);
  if (code == kHitCompass) {
    ShowTapMenu(position.x, position.y);
    return;
  }
  {
    // The displayed position itself: a screen round trip would miss it in the tilted view.
    jContextLock view(*context, &jContext::LockView);
    m_tapPoint = context->Position();
  }
  ShowPointInfoHere();
}

void OrtaviaView::OpenRouteLegend(int flag) {
  // The document's legend command, in its automatic mode from the navigation panel.
  if (OrtaviaDoc* doc = Document()) ShowLegend(*doc, flag);
}

}  // namespace shell
