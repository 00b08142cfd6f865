// The main menu's screens, prepared at start-up and after every turn of the screen: the chain of
// screens from the menu "finish", every screen's table layout built into the layout cache for
// the screen's size, the image set ("day", or "day_2x" above 296100 pixels) made current with
// its images loaded once, and the day or night palette applied as the skin's styles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screens {

// The menu that starts the chain of screens and whose document holds the palettes and the
// settings' dynamic items.
inline constexpr std::u16string_view kFirstListedScreen = u"finish";
// The slot editors' screens.
inline constexpr std::u16string_view kQuickMenuSetScreen = u"QuickMenuSet";
inline constexpr std::u16string_view kFavoritesSetScreen = u"FavoritesSet";

inline constexpr std::array<std::u16string_view, 7> kFixedScreens = {
    u"StartUp1", u"FinishCM",          u"mainscreens",      u"QuickMenu",
    kQuickMenuSetScreen, u"Favorites", kFavoritesSetScreen};
// The screens whose items dynamic items and preloaded images are looked for first.
inline constexpr std::array<std::u16string_view, 3> kItemScreens = {u"StartUp1", u"FinishCM",
                                                                   u"mainscreens"};
inline constexpr std::u16string_view kDayImageSet = u"day";
inline constexpr std::u16string_view kDoubleImageSet = u"day_2x";
// The most pixels a screen with the plain image set has.
inline constexpr int64_t kDayImageSetMaxPixels = 296100;

// "finish" and the menus its "nextmenu" chain reaches, each once, in chain order: the chain
// stops at a menu the skin does not hold, at an empty "nextmenu", and where it comes back to a
// menu already in it.
std::vector<std::u16string> MenuChain();
// The menu chain, then "tel_info" and "chart_info".
std::vector<std::u16string>& ScreenList();
// True when name is in the screen list (any case).
bool IsListedScreen(std::u16string_view name);

// The module's start-up, after the skin pack is read: placeholder quick slots, the options
// pages, the screen list, the dynamic items and the screens.
void InitMainMenus();
void BuildScreenList();
void BuildScreens();
// "day" for a screen of at most kDayImageSetMaxPixels pixels, else "day_2x".
std::u16string_view ImageSetFor(int32_t widthPx, int32_t heightPx);
void SetImageSet(std::u16string_view name);
void PreloadScreenImages(std::u16string_view imageSet);
// The night (by the shell's night flag), day or default palette's classes become the skin's
// styles.
void ApplyPalette();
void ApplyPalette(bool night);

// The shell's entry points: after a turn of the screen, after the night palette command, and
// at shutdown.
void BuildMainScreens();
// How often the screens were built in this process (tests, the benchmark).
int MainScreensBuilds();
void ApplyMenuPalette();
void FreeDialogBuffers();

}  // namespace screens
