// The map view: the one view of the document's frame. It waits for the start-up drawing before
// its first paint, paints through the context's paint entry, turns stylus presses into the
// on-screen buttons' actions and map drags, repeats the zoom buttons while held, shows the
// map marker and runs the view's timers, turns taps on the map into the marker or the pop-up
// of point and road commands, and runs the keys assigned to the map's actions. ViewTarget is
// what the context presents to: the view once it exists.
//
// Where the operations live:
//   OrtaviaView.cpp          the host, buttons, stylus and timers
//   OrtaviaViewTapMenu.cpp   the marker and the tap pop-up
//   OrtaviaViewRoadEdits.cpp, OrtaviaViewRoute.cpp   the pop-up's road and route-point commands
//   OrtaviaViewKeys.cpp      the keys and their actions, the keyboard cursor, the crosshair, the
//                            double click
//   OrtaviaViewDraw.cpp      OnPaint (the paint's steps around the context's frame) and OnSize
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw/DocTemplate.h"
#include "platform/fw/controls/Menu.h"
#include "platform/fw/display/PresentTarget.h"
#include "engine/core/geometry/jGeoPoint.h"
#include "shell/context/ContextHost.h"
#include "shell/view/MapButtonLayout.h"
#include "shell/view/OrtaviaViewButtons.h"
#include "shell/view/OrtaviaViewZoom.h"

namespace shell {

// The view's own timers beside the marker's and the zoom buttons': the screen context's zoom
// animation and the crosshair's life.
inline constexpr uint32_t kZoomAnimationTimerId = 185;
inline constexpr uint32_t kCrosshairTimerId = 32909;
inline constexpr uint32_t kCrosshairTimerMs = 3000;

class OrtaviaContext;
class OrtaviaDoc;

// The context's window: forwards to the view while it exists; before that nothing is shown
// and the sizes are the display's.
class ViewTarget final : public platform::fw::PresentTarget {
 public:
  explicit ViewTarget(platform::fw::PresentTarget& display) : m_display(display) {}
  void SetWindow(platform::fw::Window* window) { m_window.store(window); }

  bool Present(const platform::fw::Canvas565& canvas, const platform::fw::PixelRect* rect) override;
  int32_t ScreenWidth() const override;
  int32_t ScreenHeight() const override;
  int32_t Dpi() const override { return m_display.Dpi(); }
  void RequestRedraw() override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override;

 private:
  platform::fw::PresentTarget& m_display;
  std::atomic<platform::fw::Window*> m_window{nullptr};
};

class OrtaviaView final : public platform::fw::View {
 public:
  explicit OrtaviaView(ViewTarget& target) : m_target(target) {}
  ~OrtaviaView() override;

  OrtaviaDoc* Document() const;
  OrtaviaContext* Context() const;

  void OnCreate() override;
  // The host goes under the context now, not at the first paint: the start menu runs before it
  // and messages the context posts meanwhile (a resume, a GPS restart) must reach the frame.
  void OnDocumentAttached() override { InstallHost(); }
  void OnDestroy() override;
  void OnPaint(platform::gdi::Dc& dc) override;
  void OnSize(int32_t widthPx, int32_t heightPx) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerMove(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;
  void OnTimer(uint32_t id) override;

  // Puts the windows' host (this view and its frame) under the document's context, so that the
  // context's timers, redraws and title reach them. Done again harmlessly.
  void InstallHost();
  WindowContextHost* Host() const { return m_host.get(); }

  // The hit code under client point (x, y). With the marker up only the marker buttons count,
  // and any test hides the marker.
  int32_t HitTestButtons(int32_t x, int32_t y);
  // Margin and size of the on-screen buttons.
  int32_t GetButtonSize(int32_t* margin) const;
  MarkerButtons GetMarkerButtons() const;

  // The temporary map marker at the last tap point: gone after 5 s, or at the first paint after
  // 6 s should the timer be late.
  void ShowMarker();
  void HideMarker();
  // The tap on the map: completes a turn ban in progress, else takes the tap point (and, while
  // the map is edited, the road under it) and shows the pop-up or the marker.
  void ShowTapMenu(int32_t x, int32_t y);
  const jGeoPoint& LastTapPoint() const { return m_tapPoint; }
  int64_t MarkerExpiry() const { return m_markerExpiryS; }
  const ZoomRepeat& Zoom() const { return m_zoom; }
  int32_t PressedButton() const { return m_pressedButton; }

  // ==== The marker buttons, the tap pop-up's point and road commands (OrtaviaViewTapMenu.cpp,
  // OrtaviaViewRoadEdits.cpp, OrtaviaViewRoute.cpp) ====
  // A press on marker button code (5 point information, 6 start, 7 finish, 8 add point,
  // 9 delete point, 10 bookmark): its command at the last tap point.
  void OnMarkerButton(int32_t code);
  // Where the tap pop-up is run instead of the framework's (tests): the chosen id, 0 = none.
  std::function<uint32_t(platform::fw::Menu& menu, int32_t screenX, int32_t screenY)>
      tapMenuRunner;
  void SetLastTapPoint(const jGeoPoint& point) { m_tapPoint = point; }
  // The road the last tap selected (0 none) and the side it was tapped on (1 along the road,
  // 255 against it); the first road of a turn ban in progress (0 none).
  int32_t SelectedRoad() const { return m_selectedRoad; }
  uint8_t SelectedDirection() const { return m_selectedDirection; }
  int32_t FirstTurnRoad() const { return m_firstTurnRoad; }
  // ---- Keys, crosshair (OrtaviaViewKeys.cpp); the second press of a double click is a press
  // like the first (the window's default).
  // Keys assigned to the map's actions (the document's 29 codes) and, in keyboard-cursor mode,
  // the arrows and Enter; the rest go to the framework's default handling.
  void OnKeyDown(uint32_t key, uint32_t repeatCount) override;
  void OnKeyUp(uint32_t key) override;
  // The action (0..28) the key is assigned to, -1 for none.
  int KeyAction(uint32_t key) const;
  bool KeyboardCursor() const { return m_keyCursor; }
  uint8_t KeyDownCount() const { return m_keyDownCount; }
  // The crosshair of context-menu mode 2 at client point (x, y), or none (null): it shows the
  // position buttons while it is up and goes after 3 s, at the next press or with buttons 4 and
  // 5. Its map point is the screen context's marker position while it is up.
  void SetCrosshair(const jPoint* point);
  const std::optional<jGeoPoint>& Crosshair() const { return m_crosshair; }
  // The route legend (flag 1 from the navigation panel's button): outside route editing, with
  // a route and a current map.
  void OpenRouteLegend(int flag);

  // ---- Painting and size (OrtaviaViewDraw.cpp)
  // A jam reload asked at local time requestS: the first paint more than 30 s later applies
  // the jams.
  void RequestJamReload(int64_t requestS) { m_jamReloadS = requestS; }
  int64_t JamReloadTime() const { return m_jamReloadS; }

 private:
  // The key's action, run at its release; nonzero when the map changed.
  int RunKeyAction(int action);
  // The keyboard cursor's key-up; true when the key was the cursor's alone.
  bool KeyUpInCursorMode(uint32_t key, int action);
  // Buttons 4 and 5 of context-menu mode 2: the tap menu, or point information, at the GPS
  // position.
  void ActAtPosition(int32_t code);
  // The first paint's map: the one on show at the last close, when no map is current.
  void SelectRecentMap();
  ButtonHitState HitState() const;
  void DropHost();
  // The release table's action for hit code; true when handled.
  void ActOnButton(int32_t code);
  void ReleaseZoom(int32_t code);
  void Redraw();

  ViewTarget& m_target;
  std::unique_ptr<WindowContextHost> m_host;
  OrtaviaContext* m_hostContext = nullptr;  // where m_host is installed
  bool m_pressed = false;          // a press began and its release is not handled yet
  bool m_moved = false;            // the press left the zoom button it began on
  int32_t m_pressX = 0;
  int32_t m_pressY = 0;
  uint32_t m_pressMs = 0;          // tick of the press, 0 = none
  int32_t m_pressedButton = kHitNone;
  ZoomRepeat m_zoom;
  int64_t m_markerExpiryS = 0;     // local seconds, 0 = none
  int64_t m_lastPaintS = 0;
  jGeoPoint m_tapPoint{0.0, 0.0};

  // ---- Tap pop-up, road edits, route points (the files named above)
  void RegisterTapCommands();
  // The map is being edited in one of the traffic-editing modes (speed, one-way, turn ban).
  bool MapEditing() const;
  // After a road or route-point change: plan again unless the route line is being edited.
  void Replan();
  // After a change of the road graph: the map marked edited, the route planned again, and the
  // session's first change told that edits last only until the map is loaded again.
  void RoadGraphEdited();
  void OnSpeedCommand(uint32_t id);
  void OnNoTurn();
  void OnOneWay();
  void OnSplitTraffic();
  // Toggles the ban of the turn from the first road into second, marks the map changed.
  void FinishTurnBan(int32_t second);
  void OnRouteStart();
  void OnRouteFinish();
  void OnAddPoint();
  void OnDeletePoint();
  void OnAddBookmarkHere();
  // The key's bookmark: at the GPS position, at the view's centre without a fix; saved, then a
  // beep.
  void AddBookmarkAtPosition();
  void OnSetCenter();
  void OnCloseMenu();
  void ShowPointInfoHere();
  int32_t m_selectedRoad = 0;
  int32_t m_firstTurnRoad = 0;
  uint8_t m_selectedDirection = 1;
  bool m_roadEditTold = false;  // the session's first road edit has shown its notice
  // Keys, crosshair, painting.
  bool m_keyCursor = false;        // the arrows move the keyboard cursor
  uint8_t m_keyDownCount = 0;      // nonzero while a handled key waits for its release
  std::optional<jGeoPoint> m_crosshair;
  int64_t m_jamReloadS = 0;        // local seconds of a pending jam reload, 0 = none
  bool m_firstPaint = true;
};

}  // namespace shell
