// The full-screen main menu: the hub whose screens are skin menus laid out as tables. A tap is a
// command; the menu handles moving between screens, stepping back, editing the quick menu and
// the favourites, switching or choosing settings, opening options pages and picking a
// favourite, and closes with any other command for the opener to run by name.
//
// The opener builds the settings records, constructs the menu (value 0, screen name), sets the
// store, runs DoModal, invalidates the map, runs GetCommand through RunCommand when DoModal gave
// 1, then frees the records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/toolkit/menus/CLayoutDialog.h"

class OASettings;
struct OASettingRecord;

namespace screens {

class CAtlasDlg;
class CBMarksDlg;
class COptionsDlg;

// DoModal's results.
inline constexpr int kMainMenuNoScreen = 0;
inline constexpr int kMainMenuCommand = 1;
inline constexpr int kMainMenuGo = 3;

// Favourites modes: what a tap on a favourite slot does.
inline constexpr int32_t kFavoritesModeNone = 0;
inline constexpr int32_t kFavoritesModeFinish = 1;  // after "fin_favorites"
inline constexpr int32_t kFavoritesModeSearch = 2;  // after "search_favorites"

inline constexpr std::u16string_view kStartScreen = u"StartUp1";

class CMainMenuDlg : public toolkit::CSimpleLayoutDlg {
 public:
  // value: 0 from the application; any other value makes DoModal answer 1 after the run.
  // Re-reads the favourite slots and the quick menu file.
  CMainMenuDlg(int32_t value, std::u16string_view screenName);
  ~CMainMenuDlg() override;

  // 0 when the screen has no layout (nothing shown), 3 when the command is "@GO", else 1.
  int DoModal();
  // The last command tapped, after the quick-slot mapping; CSimpleLayoutDlg::GetCommand.
  using CSimpleLayoutDlg::GetCommand;

  // 1 when handled here, else the base's answer.
  int OnCommand(std::u16string_view itemName) override;
  // A turn of the screen rebuilds every screen and lays the current one out again.
  void OnSize(int32_t widthPx, int32_t heightPx) override;

  // True when text equals what "@GO" resolves to in the current language (exactly).
  static bool IsGoCommand(std::u16string_view text);
  // 3 for "@GO", else the application's command runner's answer.
  static int RunCommand(std::u16string_view command);
  // Pushes the current page, shows name; 1.
  int ShowScreen(std::u16string_view name);

  // Command handlers, tried in this order by OnCommand; each 1 when it took the command.
  int OnBack(std::u16string_view itemName);
  int OnSetSlot(std::u16string_view text, std::u16string_view command);
  int OnScreen(std::u16string_view command);
  int OnSetting(std::u16string_view command);
  int OnOptionsPage(std::u16string_view command);
  int OnFavorite(std::u16string_view text, std::u16string_view command);

  // Brings every settings item (and the quick slots showing one) up to date with the store and
  // updates the shown layout's items.
  void RefreshSettingItems();
  // What follows a changed record, however it was changed: the application applies it; a switch
  // then closes the menu (with the command set before), any other record refreshes the items
  // and the shown layout.
  void SettingChanged(OASettingRecord& record);

  // The opener's settings records (not owned); null: the settings commands do nothing.
  void SetSettingsStore(OASettings* store) { m_settings = store; }
  OASettings* SettingsStore() const { return m_settings; }
  int32_t Value() const { return m_value; }
  const std::u16string& ScreenName() const { return m_screenName; }
  int32_t FavoritesMode() const { return m_favoritesMode; }

  // Test seams: when set, the menu calls these instead of running the screen modally; each
  // answers the screen's end code.
  std::function<int(CBMarksDlg&)> bookmarksRunner;
  std::function<int(CAtlasDlg&)> atlasRunner;
  std::function<int(COptionsDlg&)> optionsRunner;

 protected:
  // The nested screens, run through the seams above when set.
  int RunBookmarks(CBMarksDlg& dialog);
  int RunAtlas(CAtlasDlg& dialog);
  int RunOptions(COptionsDlg& dialog);

 private:
  // Plays the click once per command until playing has failed once in this process.
  static void PlayClick();
  // Makes name the current page and shows its layout; the history is left alone.
  void ShowPage(std::u16string_view name);
  int32_t m_value = 0;
  std::u16string m_screenName;
  OASettings* m_settings = nullptr;
  int32_t m_favoritesMode = kFavoritesModeNone;
};

// The click sound's path; "*" first once playing it has failed (tests reset it).
std::u16string& ClickSoundPath();

}  // namespace screens
