// What a user can reach on the main menu's screens from the start screen "StartUp1", moving the
// way the menu moves: a layout cell gives its command (an "iconN_invoke" cell the screen's N-th
// item, a hidden cell nothing); "allscreens" shows "mainscreens", "StartUp1" and the names of the
// screen list show those screens, "s_quickmenu" and "s_favorites" their editors, "fin_favorites"
// and "search_favorites" the favourites; a screen's props "nextmenu" and "prevmenu" are always
// reachable (page cells, arrow keys and swipes turn them).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;

namespace skinpack {

inline constexpr char kStartScreen[] = "StartUp1";

struct MenuSkin {
  // The element of that name (case-insensitive), null when the skin has none.
  std::function<const TiXmlElement*(const std::string&)> menu;
  std::function<const TiXmlElement*(const std::string&)> layout;
  // A text as the language manager gives it: "@key" resolved (the key without "@" when it has
  // no entry), any other text unchanged.
  std::function<std::string(const std::string&)> text;
  // The menu's screen list: "finish", its "nextmenu" pages, "tel_info", "chart_info".
  std::vector<std::string> screenList;
};

// The upper-cased names of the screens shown and the commands given, with the layouts of one
// orientation (suffix "_vert" or "_hor").
std::set<std::string> ReachFromStartScreen(const MenuSkin& skin, const std::string& suffix);

}  // namespace skinpack
