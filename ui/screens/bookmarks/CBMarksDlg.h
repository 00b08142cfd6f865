// The bookmarks screen: one point list of the engine context (bookmarks, recent destinations or
// favourites) as a list filtered by typing, an action menu for the chosen point and a keyboard
// to rename it. The screen never changes the route: it ends with a code and its caller reads the
// chosen point (GetSelectedBookmark) and position (chosenPosition) before destroying it.
//
// End codes: 377 finish, 378 start, 380 intermediate point, 379 show (not from the bookmarks
// list), 400 picked (pick mode), 401 back from the action menu (action-first mode), 1 closed.
//
// States: 0 before initialisation, 1 rename (renameKeyboard), 2 list, 3 action menu. Painting
// and the stylus follow the state; the keys follow the active menu, which "Button_Done" on the
// list leaves unchanged when it shows the action menu.
//
// The points belong to the list (listHead), never to the screen. A delete unlinks the node
// through the real list, also when the screen shows the favourites from a chosen node on, and
// first removes every index entry that reaches it. Changes to the lists and the marks are made
// under the context's LockMapData, which the map pass holds while it draws them.
//
// Files: CBMarksDlg.cpp (construction, points, filling, initialisation and layout),
// CBMarksDlgInput.cpp (painting, stylus, keys), CBMarksDlgActions.cpp (actions, renaming,
// delete, copy, show).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/points/jPointList.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/menus/CAdvancedMenuEx.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/search/SEngine.h"

namespace screens {

inline constexpr int kBMarksFinish = 377;
inline constexpr int kBMarksStart = 378;
inline constexpr int kBMarksShow = 379;
inline constexpr int kBMarksPoint = 380;
inline constexpr int kBMarksPicked = 400;
inline constexpr int kBMarksBack = 401;
inline constexpr int kBMarksClosed = 1;

inline constexpr char16_t kBookmarksMenu[] = u"bookmarks";
// The recent destinations' list screen.
inline constexpr char16_t kRecentMenu[] = u"finishbm";
inline constexpr char16_t kGeneratedBookmarksMenu[] = u"GeneratedBookmarks";
// The list menu of every list but the bookmarks list.
inline constexpr char16_t kPointListControlsMenu[] = u"bmfavctrl";


// Screen states.
inline constexpr int32_t kBMarksStateNone = 0;
inline constexpr int32_t kBMarksStateRename = 1;
inline constexpr int32_t kBMarksStateList = 2;
inline constexpr int32_t kBMarksStateAction = 3;

class CBMarksDlg : public toolkit::CADMBaseDialog {
 public:
  // firstNode: the node the shown points start at (the main menu's favourite); null for the
  // whole list. A node not in the list shows nothing.
  CBMarksDlg(jPointList* listHead, uint8_t t9, std::u16string_view menuName,
             std::u16string_view actionMenuName, platform::fw::Window* parent,
             jPointNode* firstNode = nullptr);
  ~CBMarksDlg() override;

  // The point of the list's selected entry; null when nothing is selected or the entry is not
  // of the bookmark group.
  jPointNode* GetSelectedBookmark() const;

  bool OnInitDialog() override;
  void LayoutMenus(int32_t widthPx, int32_t heightPx, int32_t left = 0) override;
  void OnPaint(platform::gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerMove(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;
  bool OnWheel(int32_t delta, int32_t x, int32_t y) override;
  void OnKeyDown(uint32_t key, uint32_t flags) override;
  bool PreTranslateMessage(platform::fw::Message& message) override;
  void OnMenuKey(uint32_t key) override;
  void OnMenuTimer(uint32_t id) override;
  void OnOK() override;

  // Runs an action menu item by name (case-insensitive); unknown names do nothing.
  void RunAction(std::u16string_view name);

  // Set by the caller between construction and DoModal.
  uint8_t finishAtOnce = 0;
  uint8_t pickMode = 0;
  uint8_t actionFirst = 0;
  jPointNode* renameNode = nullptr;  // renamed at once on the bookmarks list
  // Read by the caller after DoModal.
  jGeoPoint chosenPosition;  // both zero until an action stores it
  uint8_t changed = 0;       // a point of the list was renamed or deleted
  int32_t closedByBack = 0;  // the list's "Button1" ended the screen

  jPointList* ListHead() const { return m_listHead; }
  const std::u16string& MenuName() const { return m_menuName; }
  const std::u16string& ActionMenuName() const { return m_actionMenuName; }
  int32_t State() const { return m_state; }
  bool ListHasFocus() const { return m_listHasFocus != 0; }
  int32_t Preselect() const { return m_preselect; }
  bool IsBookmarksList() const { return m_isBookmarks; }
  const std::vector<jPointNode*>& Points() const { return m_points; }
  toolkit::CVirtKeyboard& ListControl() { return m_list; }
  toolkit::CVirtKeyboard& RenameKeyboard() { return m_renameKeyboard; }
  toolkit::CAdvancedMenuEx& ActionMenu() { return m_actionMenu; }
  const toolkit::CSearchEngine& Entries() const { return m_entries; }
  // The entries' group: the bookmark category, or the recent destinations' title.
  const std::u16string& ListGroup() const { return m_listGroup; }

 private:
  // Construction and filling (CBMarksDlg.cpp).
  void CollectPoints();
  void FillList();
  void RewriteGeneratedMenu();
  void SetActiveState(int32_t state);
  toolkit::CSkinMenuTarget* StateMenu();
  static int AddEntry(std::u16string_view category, std::u16string_view text, int32_t index,
                      void* data, void* owner, bool byReference);

  // Input (CBMarksDlgInput.cpp).
  void ListDone(bool byTap);
  void BackFromList();

  // Actions (CBMarksDlgActions.cpp).
  void StoreAndEnd(const jPointNode& node, int code);
  void StartRename();
  void FinishRename();
  void DeletePoint(jPointNode* node);
  void CopyToBookmarks(const jPointNode& node);
  void ShowPoint(jPointNode* node);
  void SelectEntryByText(std::u16string_view text);

  int32_t m_state = kBMarksStateNone;
  toolkit::CVirtKeyboard m_renameKeyboard;
  toolkit::CVirtKeyboard m_list;
  toolkit::CSearchEngine m_entries;
  toolkit::CAdvancedMenuEx m_actionMenu;
  uint8_t m_listHasFocus = 0;
  uint8_t m_initialised = 0;
  uint8_t m_t9 = 0;
  std::vector<jPointNode*> m_points;
  jPointList* m_listHead = nullptr;
  jPointNode* m_firstNode = nullptr;  // null: the list's own head
  std::u16string m_menuName;
  std::u16string m_actionMenuName;
  int32_t m_preselect = -1;
  bool m_isBookmarks = false;
  // The group every entry is in, fixed at construction; the entries' keys point at the
  // engine's copy.
  std::u16string m_group;
  // The list's own group: the bookmark category, or the recent destinations' title, which the
  // list shows above its rows while nothing is typed.
  std::u16string m_listGroup;
};

}  // namespace screens
