/*
 * Prepares the main menu's screens from the skin documents. InitMainMenus resets the quick slots,
 * reads the options tree, builds the screen list (the "nextmenu" chain from "finish", then the
 * closing screens), builds the dynamic items and then the screens. BuildScreens loads each
 * screen's layout at the current size and then picks the image set by pixel count. SetImageSet
 * publishes the set's image aliases as texts, preloads item and dynamic-item images and applies a
 * palette as the skin's styles. MadeCurrent and Builds are state shared by these steps, and
 * ScreenList must be filled before BuildScreens or PreloadScreenImages visit it.
 */
#include "ui/screens/menu/MenuScreens.h"

#include <algorithm>

#include <tinyxml.h>

#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/menu/SkinElements.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/screens/menu/SettingItems.h"
#include "ui/toolkit/menus/CLayoutDialog.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace screens {
namespace {

using toolkit::CLangManager;
using toolkit::CTinyXMLDocument;

constexpr std::u16string_view kDayPalette = u"\\\\palette:name=day";
constexpr std::u16string_view kNightPalette = u"\\\\palette:name=night";
constexpr std::u16string_view kDefaultPalette = u"\\\\palette:name=default";
// BuildScreenList appends these after the menu chain.
constexpr std::u16string_view kClosingScreens[] = {u"tel_info", u"chart_info"};

// The image set this module last made current. The pack's own texts already name one, which
// must not stop the first build from setting the aliases, images and palette up.
std::u16string& MadeCurrent() {
  static std::u16string set;
  return set;
}

std::u16string Joined(std::u16string_view set, std::u16string_view name) {
  return std::u16string(set) + u":" + std::u16string(name);
}

void Fetch(const std::u16string& name) {
  toolkit::CSkinImageStore::Instance()->GetImage(name, u"", u"", false);
}

// The image an item shows: its "@" name resolved, in the set unless it names its own.
std::u16string ItemImage(std::u16string_view set, std::u16string_view attribute) {
  std::u16string image = CLangManager::Instance()->GetText(attribute);
  // A name without a colon gets the set as prefix: "gps" in set "day" becomes "day:gps", while
  // "other:gps" is kept as it is.
  if (image.find(u':') == std::u16string::npos) image = Joined(set, image);
  return image;
}

// Visits the fixed screens (all seven, or the three that hold items first) and then the list.
template <class Visit>
void ForScreens(bool allFixed, const Visit& visit) {
  if (allFixed) {
    for (std::u16string_view name : kFixedScreens) visit(name);
  } else {
    for (std::u16string_view name : kItemScreens) visit(name);
  }
  // A copy: a visit may not change the list, but the list is the module's.
  const std::vector<std::u16string> list = ScreenList();
  for (const std::u16string& name : list) visit(name);
}

int& Builds() {
  static int builds = 0;
  return builds;
}

}  // namespace

std::vector<std::u16string>& ScreenList() {
  static std::vector<std::u16string> list;
  return list;
}

bool IsListedScreen(std::u16string_view name) {
  for (const std::u16string& screen : ScreenList()) {
    if (platform::EqualsNoCase(screen, name)) return true;
  }
  return false;
}

void InitMainMenus() {
  // Cleared so that the BuildScreens below always sets up aliases, images and palette, even when
  // "@curpalette" already names the chosen set.
  MadeCurrent().clear();
  for (int n = 0; n < kQuickSlotCount; ++n) SetQuickSlot(n, kEmptySlotText, kEmptySlotImage);
  ReadOptionsTree();
  // The list must come before BuildScreens, which visits it.
  BuildScreenList();
  BuildDynamicItems();
  BuildScreens();
}

std::vector<std::u16string> MenuChain() {
  std::vector<std::u16string> chain;
  std::u16string name(kFirstListedScreen);
  while (true) {
    CTinyXMLDocument* doc = MenuDocument(name);
    // The chain ends at a menu no document registered or whose menu element cannot be selected.
    if (doc == nullptr || !Selects(*doc, MenuPath(name))) break;
    const std::u16string next = PathAttribute(*doc, MenuPath(name, u"props"), u"nextmenu");
    chain.push_back(name);
    // A chain back to the first screen, or one that loops on itself, ends here.
    if (next.empty() || std::find(chain.begin(), chain.end(), next) != chain.end()) break;
    name = next;
  }
  return chain;
}

void BuildScreenList() {
  std::vector<std::u16string>& list = ScreenList();
  list = MenuChain();
  // Appended after the chain without checking whether the chain already holds them.
  for (std::u16string_view closing : kClosingScreens) list.emplace_back(closing);
}

void BuildScreens() {
  ++Builds();
  // The cache is emptied so every layout is loaded again for the current width and height.
  toolkit::ClearLayoutCache();
  const int32_t width = shellbase::GetScreenWidth();
  const int32_t height = shellbase::GetScreenHeight();
  toolkit::SetBuiltScreenRect(0, 0, width, height);
  ForScreens(true, [&](std::u16string_view name) {
    CTinyXMLDocument* doc = MenuDocument(name);
    if (doc == nullptr) return;
    const std::u16string layout = PathAttribute(*doc, MenuPath(name, u"props"), u"layout");
    // A screen whose props have no "layout" attribute loads nothing.
    if (layout.empty()) return;
    toolkit::CLayoutManager::Load(toolkit::AddOrientationSuffix(layout), 0, 0, width, height);
  });
  // The image set is chosen after the layouts are loaded.
  SetImageSet(ImageSetFor(width, height));
}

std::u16string_view ImageSetFor(int32_t widthPx, int32_t heightPx) {
  // The product is taken in 64 bits. For example, 480x600 gives 288000, which is at most 296100,
  // so "day" is chosen; 480x640 gives 307200, so "day_2x" is chosen.
  return int64_t{widthPx} * heightPx <= kDayImageSetMaxPixels ? kDayImageSet : kDoubleImageSet;
}

void SetImageSet(std::u16string_view name) {
  CLangManager* lang = CLangManager::Instance();
  // Returns early only when the language text and this module's record both already name the set.
  if (lang->GetText(u"@curpalette") == name && MadeCurrent() == name) return;
  lang->SetTextAllLanguages(u"curpalette", name);
  MadeCurrent() = name;
  CTinyXMLDocument* doc = MenuDocument(kFirstListedScreen);
  if (doc == nullptr || !Selects(*doc, kDefaultPalette)) return;
  // For each named image, alias "gps" with set "day" gets the text "day:gps" in every language,
  // and that image is fetched.
  for (TiXmlElement* image : ChildElements(*doc, kDefaultPalette, u"image")) {
    const std::u16string alias = ElementAttribute(*doc, image, u"name");
    if (alias.empty()) continue;
    const std::u16string full = Joined(name, alias);
    lang->SetTextAllLanguages(alias, full);
    Fetch(full);
  }
  PreloadScreenImages(name);
  ApplyPalette();
}

void PreloadScreenImages(std::u16string_view imageSet) {
  ForScreens(false, [&](std::u16string_view name) {
    CTinyXMLDocument* doc = MenuDocument(name);
    if (doc == nullptr) return;
    for (TiXmlElement* item : ChildElements(*doc, MenuPath(name, u"items"), u"item")) {
      const std::u16string image = ElementAttribute(*doc, item, u"image");
      if (!image.empty()) Fetch(ItemImage(imageSet, image));
    }
  });
  for (const DynamicItem& dynamic : DynamicItems()) {
    // For set "day", menu "finish" and item "gps", the stem is "day:finish_gps", and both
    // "day:finish_gps_on" and "day:finish_gps_off" are fetched.
    const std::u16string stem = Joined(imageSet, dynamic.menu) + u"_" + dynamic.item;
    Fetch(stem + u"_on");
    Fetch(stem + u"_off");
  }
}

void ApplyPalette() { ApplyPalette(shellbase::Host().IsNightPalette()); }

void ApplyPalette(bool night) {
  CTinyXMLDocument* doc = MenuDocument(kFirstListedScreen);
  if (doc == nullptr) return;
  std::u16string_view palette = night ? kNightPalette : kDayPalette;
  // Falls back to the default palette when the day or night one is missing. When the default is
  // missing too, the current styles are kept, because ClearSkinStyles is never reached.
  if (!Selects(*doc, palette)) palette = kDefaultPalette;
  if (!Selects(*doc, palette)) return;
  toolkit::ClearSkinStyles();
  DocumentCursor back(*doc);
  for (TiXmlElement* element : ChildElements(*doc, palette, u"class")) {
    doc->SetCursor(element);
    const std::u16string name = doc->GetAttribute(u"name");
    // A class without a name adds no style.
    if (name.empty()) continue;
    toolkit::SkinStyle style;
    style.Read(doc->GetAttributes());
    toolkit::AddSkinStyle(name, style);
  }
}

void BuildMainScreens() { BuildScreens(); }
// Counts calls to BuildScreens, incremented at its start.
int MainScreensBuilds() { return Builds(); }
void ApplyMenuPalette() { ApplyPalette(); }
void FreeDialogBuffers() { toolkit::FreeDialogCanvases(); }

}  // namespace screens
