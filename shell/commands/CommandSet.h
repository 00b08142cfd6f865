// The program's command set: the main menus 128 (English) and 139 (Russian), the commands'
// prompt strings, and the document's commands with their update rules. The same handlers serve
// the hardware keys and the skin menus.
//
// Where it lives:
//   CommandSet.cpp         the menus, the prompts, the scale presets
//   CommandSetTable.cpp    the document's command table and its update rules
//   CommandSetActions.cpp  the handlers with behaviour of their own (north up, jams, full
//                          screen, remove point, legend, parking, minimize, switch screen)
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/fw/controls/Menu.h"

namespace shell {

class OrtaviaContext;
class OrtaviaDoc;

// Menu 128 or 139 with every item and separator; an empty menu for any other id.
platform::fw::Menu MainMenu(uint32_t menuId);
// A command's prompt string; empty when it has none.
std::u16string_view CommandPrompt(uint32_t id);
// The scale denominator of preset 32780..32797; 0 for other ids.
double PresetScale(uint32_t id);
// The scale presets (denominators) of commands 32780..32797, also the settings' "scale" list.
inline constexpr int32_t kScalePresets[] = {1000,    2000,    5000,     10000,    20000,   25000,
                                            50000,   75000,   100000,   200000,   250000,  500000,
                                            750000,  1000000, 2000000,  5000000,  10000000,
                                            250000000};

// Declares the document's commands and update rules.
void RegisterDocumentCommands(OrtaviaDoc& doc);
// The menu-wide update applied to menu's items (and those of its sub-menus) directly.
void UpdateWholeMenu(OrtaviaDoc& doc, platform::fw::Menu& menu);

// What the update rules read.
// A route: in route-editing mode the edited route's points, else the route's intermediate
// points, a start or a finish.
bool RouteExists(const OrtaviaContext& context);
bool RouteEditing(const OrtaviaContext& context);
// A map set of the map table is marked changed (its road graph is being replaced).
bool AnyMapMarked(OrtaviaContext& context);
// The points "Remove Point" counts: the edited route's in route-editing mode, else the
// intermediate points.
int32_t RemovablePointCount(const OrtaviaContext& context);

// Handlers with behaviour of their own.
void OrientNorth(OrtaviaDoc& doc);
void ToggleJams(OrtaviaDoc& doc);
void ToggleFullScreen(OrtaviaDoc& doc);
void RemovePoint(OrtaviaDoc& doc);
// "Edit Route": while the route line is drawn on the map, ends the drawing (a line without
// points gives the planned route back); else, with a route, opens its points; with none, starts
// a route line that each tap on the map extends.
void EditRoute(OrtaviaDoc& doc);
void ShowLegend(OrtaviaDoc& doc, int flag);
void ToggleParking(OrtaviaDoc& doc);
void MinimizeProgram(OrtaviaDoc& doc);
void SwitchScreen(OrtaviaDoc& doc);
// The main frame's full-screen state (the document's own flag while no frame answers).
bool FrameFullScreen(OrtaviaDoc& doc);

}  // namespace shell
