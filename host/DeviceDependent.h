// The thin layer through which the skin toolkit and the screens reach the device and the
// document without knowing it: screen size, code pages, a few interface texts and metrics, the
// full-screen state, game input and the small globals the screens share. Document answers come
// through ShellHost and are neutral without a document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "platform/gdi/GdiTypes.h"
#include "host/ShellHost.h"

class jChartSetBase;
class jPointList;
struct jPointNode;

namespace shellbase {

struct PlatformTable {
  int32_t (*screenWidth)() = nullptr;
  int32_t (*screenHeight)() = nullptr;
  void* reserved1 = nullptr;
  void* reserved2 = nullptr;
};

inline constexpr int kBaseDialogId = 503;
inline constexpr int kUiTimerId = 254;
inline constexpr int kReferenceScreenPx = 240;

const PlatformTable& GetPlatformTable();
int32_t GetScreenWidth();
int32_t GetScreenHeight();
// The screen the display reports (set by the application when it makes the display).
void SetScreenSize(int32_t widthPx, int32_t heightPx);

jGPSContext* GetMapContext();
bool HasMapContext();
// The context's point lists (null without a document) and the favourites' first node.
jPointList* GetBookmarkList();
jPointList* GetRecentFinishList();
jPointList* GetFavoritesList();
jPointNode* GetFavoritesHead();
// The first node of the list the bookmarks screen was last made with.
void SetActiveBookmarkList(jPointNode* head);
jPointNode* GetActiveBookmarkList();
// The map set of the current map-table entry, or null.
jChartSetBase* GetCurrentMap();
// The reference position of searches: the GPS position with a fix, else the middle of the
// view's geographic extent. False without a context.
bool ResolveSearchResult(jGeoPoint& centre);

void SetActiveBookmarksDlg(void* dialog);
void* GetActiveBookmarksDlg();
void SetBookmarksDlgFlag(uint8_t flag);
uint8_t GetBookmarksDlgFlag();

// 1251 or 1252.
int GetUiCodePage();
// The language pack's text of key ("@name") in the interface language, through the source the
// skin toolkit installs; without a source the name alone (what the pack lacks shows as its name).
std::u16string UiText(std::u16string_view key);
// The same in language codePage (1251 or 1252), for a window made for one language.
std::u16string UiText(std::u16string_view key, int codePage);
// key ("@name") and the code page (1251 or 1252) to its text; null: none.
using UiTextSource = std::u16string (*)(std::u16string_view key, int codePage);
void SetUiTextSource(UiTextSource source);
void SetUiCodePage(int codePage);
inline int GetBaseDialogId() { return kBaseDialogId; }
inline int GetUiTimerId() { return kUiTimerId; }
inline int GetReferenceScreenSize() { return kReferenceScreenPx; }
// What interface metrics scale with: the screen's shorter side, so that a landscape screen
// scales like the same screen upright.
int32_t ReferenceScaleBase(int32_t screenWidthPx, int32_t screenHeightPx);
// A length or rectangle of the 240-pixel reference screen on a screen of screenPx (truncated).
int32_t ScaleFromReference(int32_t referencePx, int32_t screenPx);
platform::gdi::Rect ScaleFromReference(const platform::gdi::Rect& reference, int32_t screenPx);
std::u16string GetAmbiguousResultText();
std::u16string GetDeleteConfirmFormat();
std::u16string GetAddBookmarkFormat();

void SetFullScreen(uint32_t windowHandle, bool on);
bool OpenGameInput();
void CloseGameInput();
int GameInputOpenCount();
void InvalidateMap(bool full);

struct ItemSizes {
  int32_t first = 0;
  int32_t second = 0;
};
ItemSizes DeriveItemSizes(int32_t size);
ItemSizes DeriveFontHeights(int32_t size, int32_t dpi);

int ShowMessageBox(std::u16string_view text, uint32_t flags);
bool IsFastFind();
bool IsQwertyKeyboard();
void SetQwertyKeyboard(bool qwerty);

int CompareText(std::u16string_view a, std::u16string_view b);
int ToWideChars(int codePage, uint32_t flags, const char* source, int length, char16_t* target,
                int size);
int ToNarrowChars(int codePage, uint32_t flags, const char16_t* source, int length, char* target,
                  int size);
int ToWideCharsCp(int codePage, const char* source, int length, char16_t* target, int size);
int ToNarrowCharsCp(int codePage, const char16_t* source, int length, char* target, int size);

std::vector<std::u16string>& NameList();
bool IsNameInList(std::u16string_view name);

}  // namespace shellbase
