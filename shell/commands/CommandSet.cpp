/*
 * Builds the two main menus from one row table, looks up the commands' prompt strings and maps the
 * scale commands to denominators. Each row gives a level, a command id and a language-pack key;
 * rows that carry no command have id 0, and rows with empty text are separators. TranslateMenu
 * replaces the keys in code page 1251 or 1252. The prompts are English only and found by a linear
 * search.
 */
#include "shell/commands/CommandSet.h"

#include <iterator>
#include <vector>

#include "shell/commands/CommandIds.h"
#include "shell/context/ContextStrings.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace shell {

namespace {
using platform::fw::Menu;

// Ties the 18 ids 32780..32797 to the 18 presets, so PresetScale's index stays inside the table.
static_assert(std::size(kScalePresets) == kCmdLastScale - kCmdFirstScale + 1);

struct Prompt {
  uint32_t id;
  const char16_t* text;
};
// Commands without an entry, such as kCmdRouteOverview, get an empty prompt. The scale rows use
// literal ids, which must stay in step with kCmdFirstScale.
constexpr Prompt kPrompts[] = {
    {kCmdCloseApplication, u"Close Application"},
    {kCmdOverview, u"Overview"},
    {kCmdZoomIn, u"Zoom In"},
    {kCmdZoomOut, u"Zoom Out"},
    {32780, u"1 : 1000"},
    {32781, u"1 : 2000"},
    {32782, u"1 : 5000"},
    {32783, u"1 : 10 000"},
    {32784, u"1 : 20 000"},
    {32785, u"1 : 25 000"},
    {32786, u"1 : 50 000"},
    {32787, u"1 : 75 000"},
    {32788, u"1 : 100 000"},
    {32789, u"1 : 200 000"},
    {32790, u"1 : 250 000"},
    {32791, u"1 : 500 000"},
    {32792, u"1 : 750 000"},
    {32793, u"1 : 1 000 000"},
    {32794, u"1 : 2 000 000"},
    {32795, u"1 : 5 000 000"},
    {32796, u"1 : 10 000 000"},
    // The preset sets 1 : 250 000 000; its label has always read so.
    {32797, u"1 : 25 000 000"},
    {kCmdStepBack, u"Step Back"},
    {kCmdGps, u"Start/stop GPS"},
    {kCmdSettings, u"Settings"},
    {kCmdShowPosition, u"Show Position"},
    {kCmdFind, u"Find"},
    {kCmdHighlightOff, u"Highlight Off"},
    {kCmdNorthUp, u"Orient to North"},
    {kCmdScrollKeys, u"Scrolling by Keys"},
    {kCmdZoomKeys, u"Zooming by Keys"},
    {kCmdRerouteOnMoving, u"Rerouting on Moving"},
    {kCmdBookmarks, u"Bookmarks"},
    {kCmdStylusSelect, u"Select View by Stylus"},
    {kCmdStylusPan, u"Panning by Stylus"},
};

// The main menus' rows; the texts are the language pack's ("@name"), put in when a menu is built.
constexpr platform::fw::MenuEntry kMainMenuRows[] = {
    {0, 0, u"@menu_file"},
    {1, kCmdOpenMaps, u"@menu_open_maps"},
    {1, kCmdBookmarks, u"@menu_bookmarks"},
    {1, kCmdFind, u"@menu_find"},
    {1, kCmdHighlightOff, u"@menu_highlight_off"},
    {1, 0, u""},
    {1, 0, u"@menu_route"},
    {2, kCmdRouteOverview, u"@menu_route_overview"},
    {2, kCmdLegend, u"@menu_legend"},
    {2, kCmdEditRoute, u"@menu_edit"},
    {2, 0, u""},
    {2, kCmdLoadRoute, u"@menu_load"},
    {2, kCmdSaveRoute, u"@menu_save"},
    {2, 0, u""},
    {2, kCmdRemoveRoute, u"@menu_remove_route"},
    {2, kCmdRemovePoint, u"@menu_remove_point"},
    {1, 0, u"@menu_sms"},
    {2, kCmdSmsSend, u"@menu_send"},
    {2, kCmdSmsReceived, u"@menu_received"},
    {1, 0, u""},
    {1, kCmdGps, u"@menu_gps"},
    {1, kCmdShowPosition, u"@menu_position"},
    {1, 0, u""},
    {1, kCmdSettings, u"@menu_settings"},
    {1, 0, u""},
    {1, kCmdExit, u"@menu_exit"},
    {0, 0, u"@menu_view"},
    {1, kCmdOverview, u"@menu_overview"},
    {1, kCmdZoomIn, u"@menu_zoom_in"},
    {1, kCmdZoomOut, u"@menu_zoom_out"},
    {1, kCmdStepBack, u"@menu_step_back"},
    {1, 0, u""},
    {1, kCmdAutoZoom, u"@menu_auto_zoom"},
    {1, kCmdNorthUp, u"@menu_orient_to_north"},
    {1, 0, u""},
    {1, 0, u"@menu_screen"},
    {2, kCmdPlanView, u"@menu_map"},
    {2, kCmdPerspective, u"@menu_perspective"},
    {1, 0, u"@menu_traffic"},
    {2, kCmdTrafficUpdate, u"@menu_update"},
    {2, kCmdJams, u"@menu_jams"},
    {1, 0, u""},
    {1, kCmdFullScreen, u"@menu_full_screen"},
    {1, kCmdNightPalette, u"@menu_night_palette"},
    {0, kCmdHelp, u"@menu_help"},
    {0, kCmdAbout, u"@menu_information"},
};

// Both languages share the rows; only the code page passed to TranslateMenu differs, 1251 for
// Russian and 1252 otherwise.
Menu BuildMainMenu(bool russian) {
  Menu menu = Menu::FromTable(std::span<const platform::fw::MenuEntry>(kMainMenuRows));
  toolkit::TranslateMenu(menu, russian ? 1251 : 1252);
  return menu;
}
}  // namespace

Menu MainMenu(uint32_t menuId) {
  if (menuId == kMainMenuEnglish) return BuildMainMenu(false);
  if (menuId == kMainMenuRussian) return BuildMainMenu(true);
  return Menu();
}

std::u16string_view CommandPrompt(uint32_t id) {
  // The first match wins, and an id with no entry returns an empty view.
  for (const Prompt& prompt : kPrompts) {
    if (prompt.id == id) return prompt.text;
  }
  return {};
}

double PresetScale(uint32_t id) {
  // The range check must come first because id minus kCmdFirstScale is unsigned and would wrap for
  // a smaller id. For example, 32789 gives index 9 and 200000, and 32797 gives index 17 and
  // 250000000.
  if (id < kCmdFirstScale || id > kCmdLastScale) return 0;
  return static_cast<double>(kScalePresets[id - kCmdFirstScale]);
}

}  // namespace shell
