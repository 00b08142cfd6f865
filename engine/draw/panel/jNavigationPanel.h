// The navigation panel, laid over the top of the map after every frame while a route is
// followed: the distance to the next manoeuvre with a stacked unit, a sketch of the manoeuvre
// (turn arrow, finish flag, a roundabout with its exit, or a blinking "?" off the route), the
// remaining distance and time, the speed, a one-line status text and the clock. The status
// block (jStatusBlock.h) is its only caller in the program; it hands over one consistent set of
// values (jPanelInputs).
//
// Two layouts, chosen by the "NavPanStyle" setting: 2 is a narrow column in the top-right
// corner with the status line beside it; every other value is the banded layout, arranged for
// landscape or portrait by the view's shape. Lengths are panel units of min(view width, view
// height) / 180 pixels (GetPanelScale), so the panel keeps its proportions on every screen.
// Every translucent box is blended with the context's overlay weight (statusCanvasValue).
//
// The panel keeps two blink counters between frames, one per layout, that make the off-route
// "?" alternate between light grey and red from one frame to the next. Only the user-interface
// thread paints, so they are plain counters.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/jTypes.h"
#include "platform/gdi/MemorySurface.h"

class jDrawContext;

// Manoeuvre kinds of the panel.
inline constexpr int32_t kPanelOffRoute = -1;
inline constexpr int32_t kPanelFinish = 1;
inline constexpr int32_t kPanelTurn = 9;
// A roundabout: a ring with the exit to take written in it.
inline constexpr int32_t kPanelRoundabout = 8;
// The largest exit number the roundabout sketch writes.
inline constexpr int16_t kMaxPanelExitNumber = 9;

// "NavPanStyle" value of the column layout.
inline constexpr uint8_t kNavPanelColumnStyle = 2;

// One drawing's values, taken together so they describe one moment of the guidance.
struct jPanelInputs {
  const char16_t* statusText = nullptr;  // one line, e.g. "<On Route>"; null: none
  int32_t maneuverDistanceM = 0;         // 0 or less: no distance is shown
  int32_t remainingDistanceM = 0;        // to the finish
  double speedMps = -1.0;                // negative: no valid fix
  int32_t remainingTimeS = 0;            // 0 shows dashes
  int32_t maneuverKind = kPanelOffRoute;  // kPanelOffRoute, kPanelFinish, kPanelTurn or
                                          // kPanelRoundabout
  int16_t turnAngleDeg = 0;              // of kPanelTurn: the next manoeuvre's angle
  int16_t exitNumber = 0;                // of kPanelRoundabout: the exit, 1-9; 0 none
  // GetFixState of the same moment (0 fix, 1 no fix, 2 no signal): chooses the no-fix symbol.
  int fixState = 0;
};

// Draws the panel into the canvas of dc; nothing without one.
void DrawNavigationPanel(jDrawContext& context, DeviceContext dc, const jPanelInputs& inputs);

// The boxes the panel's grounds cover on the context's view (corners inclusive), in either
// layout, for what must keep out of the panel (map labels); none without a view to draw on. The
// column's distance box is taken at its narrowest.
std::vector<jBox> NavigationPanelBoxes(const jDrawContext& context);

// The blink counters of the column (layout 1) and the banded layout (2), for tests and the
// frame tools that need the same picture every time.
void ResetPanelBlinkCounters();
uint32_t PanelBlinkCounter(int layout);
