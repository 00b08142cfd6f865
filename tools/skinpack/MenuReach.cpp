/*
 * Walks the skin's menu screens breadth-first from kStartScreen, finding screens and text through
 * MenuSkin's callbacks. Each screen taken from the queue contributes its props' next and previous
 * screens and the commands of its layout's cells. Each command is recorded, and when it is one of
 * the handled moves or a screen-list name, its target screen is queued. shown holds upper-cased
 * names, so a screen is expanded once whatever its letter case. reached collects both screens and
 * commands.
 */
#include "tools/skinpack/MenuReach.h"

#include <tinyxml.h>

#include <cctype>
#include <deque>

#include "platform/Text.h"
#include "tools/skinpack/SkinXmlText.h"

namespace skinpack {

namespace {

// A cell whose command ends with this contributes nothing.
constexpr char kHiddenSuffix[] = "_hidden";

// N of an "iconN_invoke" cell (the screen's N-th item), else 0.
size_t IconSlot(const std::string& invoke) {
  // "icon3_invoke" gives 3, while "icon_invoke", "iconx_invoke" and "icon1234_invoke" give 0; the
  // three-digit limit keeps stoul in range.
  constexpr std::string_view kPrefix = "icon", kSuffix = "_invoke";
  if (invoke.size() <= kPrefix.size() + kSuffix.size() || !invoke.starts_with(kPrefix) || !invoke.ends_with(kSuffix)) {
    return 0;
  }
  const std::string digits = invoke.substr(kPrefix.size(), invoke.size() - kPrefix.size() - kSuffix.size());
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  }
  return digits.size() > 3 ? 0 : static_cast<size_t>(std::stoul(digits));
}

// Depth-first over the element and all its descendants, visiting every invoke attribute.
template <typename Visit>
void VisitInvokes(const TiXmlElement* e, Visit visit) {
  if (e->Attribute("invoke") != nullptr) visit(Attr(e, "invoke"));
  for (const TiXmlElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) VisitInvokes(c, visit);
}

}  // namespace

std::set<std::string> ReachFromStartScreen(const MenuSkin& skin, const std::string& suffix) {
  std::set<std::string> reached;
  std::set<std::string> shown;
  std::deque<std::string> pending;
  auto show = [&](const std::string& screen) {
    if (screen.empty() || skin.menu(screen) == nullptr || !shown.insert(Upper(screen)).second) return;
    reached.insert(Upper(screen));
    pending.push_back(screen);
  };
  std::set<std::string> screenList;
  for (const std::string& s : skin.screenList) screenList.insert(Upper(s));
  // Adding the start screen lets a command that names it show it again.
  screenList.insert(Upper(kStartScreen));

  // The moves of the menu's command handlers; any other command closes the menu and runs.
  auto follow = [&](const std::string& command) {
    const std::string name = Upper(command);
    if (name == "ALLSCREENS") show("mainscreens");
    else if (name == "S_QUICKMENU") show("QuickMenuSet");
    else if (name == "S_FAVORITES") show("FavoritesSet");
    else if (name == "FIN_FAVORITES" || name == "SEARCH_FAVORITES") show("Favorites");
    else if (screenList.count(name) > 0) show(command);
  };

  show(kStartScreen);
  while (!pending.empty()) {
    const std::string screen = pending.front();
    pending.pop_front();
    const TiXmlElement* menu = skin.menu(screen);
    const TiXmlElement* props = menu->FirstChildElement("props");
    if (props == nullptr) continue;
    show(Attr(props, "nextmenu"));
    show(Attr(props, "prevmenu"));
    const std::string layoutName = Attr(props, "layout");
    // The layout is looked up with the orientation suffix. A screen without props or a layout adds
    // nothing beyond what it has already contributed.
    const TiXmlElement* layout = layoutName.empty() ? nullptr : skin.layout(layoutName + suffix);
    if (layout == nullptr) continue;
    std::vector<std::string> items;
    if (const TiXmlElement* list = menu->FirstChildElement("items")) {
      for (const TiXmlElement* i = list->FirstChildElement("item"); i != nullptr; i = i->NextSiblingElement("item")) {
        items.push_back(Attr(i, "name"));
      }
    }
    VisitInvokes(layout, [&](const std::string& invoke) {
      const size_t slot = IconSlot(invoke);
      // Slot N takes the name of the N-th item, counting from 1, and is empty past the end. Any
      // other cell gets the text of "@" plus its invoke name.
      std::string command = slot > 0 ? (slot <= items.size() ? items[slot - 1] : "") : skin.text("@" + invoke);
      if (command.empty() || command.ends_with(kHiddenSuffix)) return;
      // The command is resolved again through text, so an item named "@key" yields that key's
      // text.
      command = skin.text(command);
      if (command.empty()) return;
      reached.insert(Upper(command));
      follow(command);
    });
  }
  return reached;
}

}  // namespace skinpack
