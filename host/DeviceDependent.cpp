/*
 * Keeps the shell's shared device state in file-level globals: the screen size, code page, text
 * source, bookmark-screen pointers and game-input open count. Questions about the document go
 * through the host's map context, and answer null or false when there is none. The screen size
 * sets the dialog font scale. The scaling helpers turn 240-pixel reference lengths into pixels of
 * the current screen, scaled by its shorter side.
 */
#include "host/DeviceDependent.h"

#include <algorithm>
#include <atomic>

#include "engine/gps/context/jGPSContext.h"
#include "platform/fw/Dialog.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"

namespace shellbase {

namespace {
// A 240x320 screen is assumed until SetScreenSize runs.
int32_t g_screenWidth = kReferenceScreenPx;
int32_t g_screenHeight = 320;
void* g_bookmarksDlg = nullptr;
uint8_t g_bookmarksDlgFlag = 0;
int g_codePage = 1252;
int g_gameInputOpens = 0;
bool g_qwerty = true;
std::vector<std::u16string> g_names;
jPointNode* g_activeBookmarkList = nullptr;
// Set once by the toolkit's static set-up, read from any thread that shows a status line.
std::atomic<UiTextSource> g_textSource{nullptr};
}  // namespace

int32_t GetScreenWidth() { return g_screenWidth; }
int32_t GetScreenHeight() { return g_screenHeight; }
void SetScreenSize(int32_t widthPx, int32_t heightPx) {
  g_screenWidth = widthPx;
  g_screenHeight = heightPx;
  // The dialogs' texts grow with their places (FitDialogToScreen).
  if (widthPx > 0 && heightPx > 0) {
    // On a 480x800 screen the scale becomes 480 / 240 = 2.0. A zero or negative side stores the
    // size but leaves the scale as it was.
    platform::fw::SetDialogFontScale(static_cast<double>(ReferenceScaleBase(widthPx, heightPx)) /
                                     kReferenceScreenPx);
  }
}

const PlatformTable& GetPlatformTable() {
  static const PlatformTable table{&GetScreenWidth, &GetScreenHeight, nullptr, nullptr};
  return table;
}

jGPSContext* GetMapContext() { return Host().GetContext(); }
bool HasMapContext() { return GetMapContext() != nullptr; }

jPointList* GetBookmarkList() {
  jGPSContext* context = GetMapContext();
  return context ? &context->Bookmarks() : nullptr;
}
jPointList* GetRecentFinishList() {
  jGPSContext* context = GetMapContext();
  return context ? &context->RecentPoints() : nullptr;
}
jPointList* GetFavoritesList() {
  jGPSContext* context = GetMapContext();
  return context ? &context->Favorites() : nullptr;
}
jPointNode* GetFavoritesHead() {
  jPointList* list = GetFavoritesList();
  return list ? list->Head() : nullptr;
}
void SetActiveBookmarkList(jPointNode* head) { g_activeBookmarkList = head; }
jPointNode* GetActiveBookmarkList() { return g_activeBookmarkList; }

jChartSetBase* GetCurrentMap() {
  jGPSContext* context = GetMapContext();
  if (!context) return nullptr;
  // When the table has no entry for the current index, the lookup gives null and so does this
  // function.
  const jMapTableEntry* entry = context->MapTable().Entry(context->MapTable().current);
  return entry ? entry->MapSet() : nullptr;
}

bool ResolveSearchResult(jGeoPoint& centre) {
  jGPSContext* context = GetMapContext();
  if (!context) return false;
  // A nonzero return means a GPS fix, with centre already filled. Otherwise the middle of the view
  // is used: an extent of 40 to 50 north and 10 to 20 east gives 45, 15.
  if (context->GetGpsPosition(&centre, nullptr, nullptr) != 0) return true;
  const jGeoBox extent = context->GetViewExtent();
  centre = {(extent.north + extent.south) / 2.0, (extent.west + extent.east) / 2.0};
  return true;
}

void SetActiveBookmarksDlg(void* dialog) { g_bookmarksDlg = dialog; }
void* GetActiveBookmarksDlg() { return g_bookmarksDlg; }
void SetBookmarksDlgFlag(uint8_t flag) { g_bookmarksDlgFlag = flag; }
uint8_t GetBookmarksDlgFlag() { return g_bookmarksDlgFlag; }

int32_t ReferenceScaleBase(int32_t screenWidthPx, int32_t screenHeightPx) {
  return std::min(screenWidthPx, screenHeightPx);
}

int32_t ScaleFromReference(int32_t referencePx, int32_t screenPx) {
  // The product is widened to 64 bits so it cannot overflow before the division. The result
  // truncates toward zero: 13 reference pixels on a 320 screen give 4160 / 240 = 17.
  return static_cast<int32_t>(int64_t{referencePx} * screenPx / kReferenceScreenPx);
}

platform::gdi::Rect ScaleFromReference(const platform::gdi::Rect& reference, int32_t screenPx) {
  return {ScaleFromReference(reference.left, screenPx), ScaleFromReference(reference.top, screenPx),
          ScaleFromReference(reference.right, screenPx),
          ScaleFromReference(reference.bottom, screenPx)};
}

int GetUiCodePage() { return g_codePage; }
// Any page other than 1251 is stored as 1252.
void SetUiCodePage(int codePage) { g_codePage = codePage == 1251 ? 1251 : 1252; }

std::u16string UiText(std::u16string_view key) { return UiText(key, g_codePage); }
std::u16string UiText(std::u16string_view key, int codePage) {
  if (UiTextSource source = g_textSource.load()) return source(key, codePage);
  // Without a source, the key comes back without its leading "@": "@button_yes" gives
  // "button_yes". A key with no "@", or an empty one, comes back unchanged.
  return std::u16string(!key.empty() && key.front() == u'@' ? key.substr(1) : key);
}
void SetUiTextSource(UiTextSource source) { g_textSource.store(source); }

std::u16string GetAmbiguousResultText() { return UiText(u"@ambiguous_results"); }
std::u16string GetDeleteConfirmFormat() { return UiText(u"@delete_confirm"); }
std::u16string GetAddBookmarkFormat() { return UiText(u"@add_bookmark_confirm"); }

void SetFullScreen(uint32_t windowHandle, bool on) {
  platform::SetShellFullScreen(windowHandle,
                               on ? platform::kShellFullScreenOn : platform::kShellFullScreenOff);
}

bool OpenGameInput() {
  // Both open and close do nothing unless the host's game-input state is 1, so opens and closes
  // only balance while that state holds.
  if (Host().GameInputState() != 1) return false;
  bool opened = platform::HoldGameKeys(true);
  // Only a successful hold is counted, so a failed open needs no matching close.
  if (opened) ++g_gameInputOpens;
  return opened;
}

void CloseGameInput() {
  if (Host().GameInputState() != 1) return;
  if (g_gameInputOpens > 0) --g_gameInputOpens;
  // The keys are released only when the last open is closed. A close with the count already at 0
  // releases them again.
  if (g_gameInputOpens == 0) platform::HoldGameKeys(false);
}

int GameInputOpenCount() { return g_gameInputOpens; }

void InvalidateMap(bool full) { Host().InvalidateMap(full); }

ItemSizes DeriveItemSizes(int32_t size) {
  // Size 42 gives 30 and 20: five sevenths and ten twenty-firsts, truncated.
  return {static_cast<int32_t>(size * 5.0 / 7.0), static_cast<int32_t>(size * 10.0 / 21.0)};
}

ItemSizes DeriveFontHeights(int32_t size, int32_t dpi) {
  if (dpi <= 0) return {};
  // The heights come out negative. Size 42 at 96 dpi gives 30 * -72 / 96 = -22.5, truncated to
  // -22, and 20 * -72 / 96 = -15. A dpi of 0 or less gives both as 0.
  return {static_cast<int32_t>((size * 5.0 / 7.0) * -72.0 / dpi),
          static_cast<int32_t>((size * 10.0 / 21.0) * -72.0 / dpi)};
}

int ShowMessageBox(std::u16string_view text, uint32_t flags) {
  return Host().ShowMessage(text, flags);
}
bool IsFastFind() { return Host().IsFastFind(); }
bool IsQwertyKeyboard() { return g_qwerty; }
void SetQwertyKeyboard(bool qwerty) { g_qwerty = qwerty; }

int CompareText(std::u16string_view a, std::u16string_view b) {
  return platform::CompareNoCase(a, b);
}

// The flags of the platform conversion change nothing here: invalid characters always become
// the replacement character and the narrow direction has no default character.
int ToWideChars(int codePage, uint32_t, const char* source, int length, char16_t* target, int size) {
  return platform::MultiByteToWide(codePage, source, length, target, size);
}
int ToNarrowChars(int codePage, uint32_t, const char16_t* source, int length, char* target,
                  int size) {
  return platform::WideToMultiByte(codePage, source, length, target, size);
}
int ToWideCharsCp(int codePage, const char* source, int length, char16_t* target, int size) {
  return ToWideChars(codePage, 0, source, length, target, size);
}
int ToNarrowCharsCp(int codePage, const char16_t* source, int length, char* target, int size) {
  return ToNarrowChars(codePage, 0, source, length, target, size);
}

std::vector<std::u16string>& NameList() { return g_names; }
bool IsNameInList(std::u16string_view name) {
  for (const auto& entry : g_names) {
    // The match is exact and case-sensitive, in list order. CompareText is the case-insensitive
    // comparison.
    if (entry == name) return true;
  }
  return false;
}

}  // namespace shellbase
