// Skinned dialogs whose screen is a table layout from the layout cache, chosen by a menu name and
// the screen orientation, with an optional automatic close ("@autohide" milliseconds, timer
// kAutoHideTimerId). CSimpleLayoutDlg adds pages: each page is a skin menu whose properties name
// the next and previous pages; page items, arrow keys or a horizontal swipe move between them and
// the dialog ends with the command of the item the user chose (GetCommand), or Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/menus/CLayoutItem.h"

namespace toolkit {

inline constexpr uint32_t kAutoHideTimerId = 6002;

// "NAME_hor" on a landscape screen, "NAME_vert" otherwise; an empty name stays empty.
std::u16string AddOrientationSuffix(std::u16string_view name);
// A resolved "@autohide": decimal, hexadecimal after 0x, octal after a leading 0; 0 otherwise.
int32_t ParseAutoHideMs(std::u16string_view text);

class CLayoutDialog : public CADMBaseDialog {
 public:
  explicit CLayoutDialog(std::u16string_view menuName);

  CLayoutItem* GetActiveLayout();
  CLayoutItem* SetLayoutName(std::u16string_view name);
  void SetLayoutOwner(CLayoutOwner* owner);
  // 1 when the cached layout of that name is now shown, else 0.
  int BuildLayout(std::u16string_view name);
  // The layout named by the menu's "@layout" for this orientation, built from the cache.
  int LoadLayout(std::u16string_view menuName);

  virtual int OnItem(SkinItem*) { return 0; }
  // A layout's command text; the window's numeric command stays reachable beside it.
  using CADMBaseDialog::OnCommand;
  virtual int OnCommand(std::u16string_view) { return 0; }

  bool OnInitDialog() override;
  bool PreTranslateMessage(platform::fw::Message& message) override;
  void OnMenuKey(uint32_t key) override;
  void PaintScreen(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                   GraphicsCanvas* canvas) override;
  void OnTimer(uint32_t id) override;

  const std::u16string& MenuName() const { return m_menuName; }
  // The layout the next run shows (a dialog made without one).
  void SetMenuName(std::u16string_view name) { m_menuName = name; }
  const std::u16string& LayoutName() const { return m_layoutName; }

 private:
  CLayoutItem m_ownLayout;
  std::u16string m_menuName;
  platform::gdi::Rect m_layoutRect;
  std::u16string m_layoutName;
  CLayoutOwner* m_owner = nullptr;
};

class CSimpleLayoutDlg : public CLayoutDialog {
 public:
  explicit CSimpleLayoutDlg(std::u16string_view menuName = {});

  bool OnInitDialog() override;
  int OnItem(SkinItem* item) override;
  int OnCommand(std::u16string_view command) override;
  bool PreTranslateMessage(platform::fw::Message& message) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerMove(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;

  void NextPage();
  void PrevPage();
  void PushPage(std::u16string_view name) { m_history.emplace_back(name); }
  std::u16string PopPage();
  bool OnArrowKey(uint32_t key);
  const std::u16string& GetCommand() const { return m_command; }
  const std::u16string& GetParam() const { return m_page; }
  // The current page and the last command, set by a derived menu without touching the history.
  void SetParam(std::u16string_view page) { m_page = page; }
  void SetCommand(std::u16string_view command) { m_command = command; }
  SkinItem* LastItem() const { return m_lastItem; }
  const std::vector<std::u16string>& PageHistory() const { return m_history; }

 private:
  // Forwards the layout's requests to the dialog.
  class CommandSink : public CLayoutOwner {
   public:
    explicit CommandSink(CSimpleLayoutDlg& dialog) : m_dialog(dialog) {}
    int OnItem(SkinItem* item, int32_t) override { return m_dialog.OnItem(item); }
    // The command acted on is the stored last one, set by the caller.
    int OnCommand(std::u16string_view command) override;

   private:
    CSimpleLayoutDlg& m_dialog;
  };

  // "@nextmenu"/"@prevmenu" resolved; the key itself when the page has none.
  static std::u16string PageTarget(bool next);
  void TurnPage(bool next);

  CommandSink m_sink{*this};
  std::u16string m_command;
  std::vector<std::u16string> m_history;
  bool m_pressed = false;
  int32_t m_pressX = -10000;
  int32_t m_pressY = -10000;
  std::u16string m_page;
  SkinItem* m_lastItem = nullptr;
};

}  // namespace toolkit
