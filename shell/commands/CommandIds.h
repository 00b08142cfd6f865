// The program's command ids: menu items, command-bar buttons, pop-up items and hardware-key
// actions all arrive as these numbers, whichever window sent them.
#pragma once

#include <cstdint>

namespace shell {

// The menus and the prompt lookup match these exact values, so two constants sharing a value would
// reach the same handler.
inline constexpr uint32_t kCmdOpenMaps = 57601;
inline constexpr uint32_t kCmdExit = 57665;
inline constexpr uint32_t kCmdAbout = 57664;
inline constexpr uint32_t kCmdHelp = 57670;
inline constexpr uint32_t kCmdCloseApplication = 32773;
inline constexpr uint32_t kCmdOverview = 32776;
inline constexpr uint32_t kCmdZoomIn = 32777;
inline constexpr uint32_t kCmdZoomOut = 32778;
inline constexpr uint32_t kCmdFirstScale = 32780;  // 32780..32797: the scale presets
// The last scale id is inclusive: PresetScale indexes kScalePresets by id minus 32780, so 32797 is
// index 17, the eighteenth and last preset. A static_assert in CommandSet.cpp ties this range to
// the table's size.
inline constexpr uint32_t kCmdLastScale = 32797;
inline constexpr uint32_t kCmdStepBack = 32798;
inline constexpr uint32_t kCmdGps = 32799;
inline constexpr uint32_t kCmdSettings = 32800;
inline constexpr uint32_t kCmdShowPosition = 32801;
inline constexpr uint32_t kCmdFind = 32802;
inline constexpr uint32_t kCmdHighlightOff = 32803;
inline constexpr uint32_t kCmdRemoveRoute = 32806;
inline constexpr uint32_t kCmdNorthUp = 32808;
inline constexpr uint32_t kCmdScrollKeys = 32809;
inline constexpr uint32_t kCmdZoomKeys = 32810;
inline constexpr uint32_t kCmdRerouteOnMoving = 32811;
inline constexpr uint32_t kCmdRouteOverview = 32812;
inline constexpr uint32_t kCmdBookmarks = 32818;
inline constexpr uint32_t kCmdStylusSelect = 32819;
inline constexpr uint32_t kCmdStylusPan = 32820;
inline constexpr uint32_t kCmdTrafficUpdate = 32860;
inline constexpr uint32_t kCmdJams = 32862;
inline constexpr uint32_t kCmdFullScreen = 32868;
inline constexpr uint32_t kCmdNightPalette = 32877;
inline constexpr uint32_t kCmdPlanView = 32878;
inline constexpr uint32_t kCmdPerspective = 32879;
inline constexpr uint32_t kCmdLegend = 32892;
inline constexpr uint32_t kCmdSmsReceived = 32894;
inline constexpr uint32_t kCmdBeep = 32895;
inline constexpr uint32_t kCmdSmsSendGreyed = 32896;
inline constexpr uint32_t kCmdSmsSend = 32897;
inline constexpr uint32_t kCmdSaveRoute = 32900;
inline constexpr uint32_t kCmdLoadRoute = 32904;
inline constexpr uint32_t kCmdEditRoute = 32905;
inline constexpr uint32_t kCmdRemovePoint = 32907;
inline constexpr uint32_t kCmdOpenLink = 32910;
// These two lie far below the other ids; the shown lookups match them by exact value, and only the
// scale ids are read as a range.
inline constexpr uint32_t kCmdAutoZoom = 302;
inline constexpr uint32_t kCmdNotificationClose = 225;

// The main menus (English, Russian).
inline constexpr uint32_t kMainMenuEnglish = 128;
// MainMenu builds the same rows for both ids, translated in code page 1251 for this one and 1252
// for 128.
inline constexpr uint32_t kMainMenuRussian = 139;

}  // namespace shell
