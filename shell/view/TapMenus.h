// The map's tap pop-up: the point commands (menus 199/203), and the groups put over them while
// the map is edited or full screen is on: "No Turn" (200/204), the speed list (201/205),
// "One Way" (202/206), "Close Menu" (207/208), "Split traffic" (32857/32858), "Full Screen"
// (32869/32870). English menus first, Russian at the id the table gives. The tables are
// compiled in; BuildTapMenu puts one pop-up together from what the tap found.
#pragma once

#include <cstdint>

#include "platform/fw/controls/Menu.h"
#include "shell/commands/CommandIds.h"

namespace shell {

// The view's point and road commands.
inline constexpr uint32_t kCmdRouteStart = 32804;
inline constexpr uint32_t kCmdRouteFinish = 32805;
inline constexpr uint32_t kCmdAddPoint = 32898;
inline constexpr uint32_t kCmdDeletePoint = 32899;
inline constexpr uint32_t kCmdAddBookmarkHere = 32779;
inline constexpr uint32_t kCmdSetCenter = 32854;
inline constexpr uint32_t kCmdCloseMenu = 207;
inline constexpr uint32_t kCmdSpeedFirst = 32823;  // "No way"; then 10 km/h a step
inline constexpr uint32_t kCmdSpeedLast = 32835;   // 120 km/h
inline constexpr uint32_t kCmdNoTurn = 32843;
inline constexpr uint32_t kCmdOneWay = 32845;
inline constexpr uint32_t kCmdSplitTraffic = 32859;

// The speed of one step of the speed list, and the highest one.
inline constexpr int32_t kSpeedStepKmh = 10;
inline constexpr int32_t kMaxListedSpeedKmh = 120;

// What a tap found, as far as the pop-up shows it.
struct TapMenuFacts {
  bool fullScreen = false;
  bool road = false;          // a road lies under the tap (read only in an editing mode)
  bool speedMode = false;     // the three traffic-editing modes
  bool oneWayMode = false;
  bool turnBanMode = false;
  bool offerSplit = false;    // both speeds equal, not the road under edit, open both ways
  int32_t speedKmh = -1;      // the road's speed in the direction chosen; -1 none
  bool routePointThere = false;  // a route point lies at the tap point
};

// Menu 199 (English) or 203 (Russian, with russian set), and the other pairs above, by their
// English id; an empty menu for an id that has none.
platform::fw::Menu TapMenuTable(uint32_t englishId, bool russian);

// The pop-up of one tap: the first sub-menu of 199/203 with the groups inserted at its top
// (the group inserted last standing first), "Delete Point" greyed without a route point there,
// the road's listed speed checked.
platform::fw::Menu BuildTapMenu(const TapMenuFacts& facts, bool russian);

}  // namespace shell
