// The address search: one modal skinned dialog that walks the user through nine screens to a
// street, a house, a crossroad, an object of a kind (optionally within a radius), a bookmark or a
// recent destination, and then to what to do with it. It holds one list with an on-screen
// keyboard and one plain skin menu and switches them between the screens; the items come from the
// address index and from two engines of its own. The shell sets the inputs, runs it and reads
// GetResult, whatever the dialog's own end code.
//
// Screens (number: name): 0 Index, 1 Place, 2 Street, 3 House, 4 Distance, 5 Object, 6 All,
// 7 Action, 8 Crossroad. Each has an enter action (run by GoToScreen, kept on the screen stack so
// that back runs the previous one again) and a button handler (given the name of the item the
// active menu reports activated).
//
// Files: CFullSearch.cpp (construction, inputs, result, start), CFullSearchFrame.cpp (painting,
// stylus, keys, timers, dispatch), CFullSearchScreens.cpp (opening by name, enter actions, list
// set-up), CFullSearchButtons.cpp (button handlers), CFullSearchListState.cpp (the list-state
// memory), CFullSearchMaps.cpp (map choice, the kinds menu, the house block), and
// CFullSearchResults.cpp (turning the chosen item into a name and points).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "platform/gdi/GdiTypes.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/menus/CAdvancedMenuEx.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/search/SEngine.h"
#include "ui/toolkit/search/SearchItem.h"

class jChartSet;

namespace screens {

// Screen numbers.
inline constexpr int32_t kSearchIndex = 0;
inline constexpr int32_t kSearchPlace = 1;
inline constexpr int32_t kSearchStreet = 2;
inline constexpr int32_t kSearchHouse = 3;
inline constexpr int32_t kSearchDistance = 4;
inline constexpr int32_t kSearchObject = 5;
inline constexpr int32_t kSearchAll = 6;
inline constexpr int32_t kSearchAction = 7;
inline constexpr int32_t kSearchCrossroad = 8;

// Action codes (GetResult).
inline constexpr int32_t kSearchNone = 0;
inline constexpr int32_t kSearchShow = 1;
inline constexpr int32_t kSearchShowAll = 2;
inline constexpr int32_t kSearchSetStart = 3;
inline constexpr int32_t kSearchSetFinish = 4;
inline constexpr int32_t kSearchAddBookmark = 5;
inline constexpr int32_t kSearchSetPoint = 6;

// Layout modes handed to the list's layout.
inline constexpr int32_t kSearchLayoutPlain = 0;
inline constexpr int32_t kSearchLayoutHouse = 16;
inline constexpr int32_t kSearchLayoutDistance = 17;

// The house group name's capacity, characters.
inline constexpr size_t kHouseGroupChars = 256;

inline constexpr char16_t kSearchRuntimeClass[] = u"CFullSearch";

// A typed search radius in kilometres as whole metres: not a finite number of at least 0 gives
// 0, more than the longest radius gives the longest.
int32_t TypedRadiusM(std::u16string_view typed);

// One list's remembered state.
struct ListState {
  int32_t t9Mode = 1;
  std::u16string text;
  int32_t topRow = 0;
  int32_t selectedItem = -1;
  int32_t selectedPosition = -1;
};

class CFullSearch : public toolkit::CADMBaseDialog {
 public:
  using ScreenEnter = void (CFullSearch::*)();
  using ScreenHandler = void (CFullSearch::*)(std::u16string_view itemName);

  CFullSearch();
  ~CFullSearch() override;

  static const char16_t* GetRuntimeClassName() { return kSearchRuntimeClass; }

  // ---- Inputs and result ----
  void SetFastFind(uint8_t t9) { m_t9Default = t9; }
  void SetStartScreen(std::u16string_view screen) { m_startScreen = screen; }
  void SetPurpose(std::u16string_view purpose) { m_purpose = purpose; }
  // Copies out point A, point B and the result name; the action code.
  int GetResult(jGeoPoint& a, jGeoPoint& b, std::u16string& name) const;

  // ---- Frame ----
  bool PreTranslateMessage(platform::fw::Message& message) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnMenuKey(uint32_t key) override;
  void OnMenuTimer(uint32_t id) override;
  void OnSize(int32_t widthPx, int32_t heightPx) override;
  void OnPaint(platform::gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerMove(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;
  bool OnWheel(int32_t delta, int32_t x, int32_t y) override;
  void OnKeyDown(uint32_t, uint32_t) override {}
  // Runs the current screen's handler when answer is 2 (an item was activated); invalidates.
  void DispatchMenuResult(int answer);
  // Arrow keys on the list with key navigation off; 1 when handled.
  int HandleArrowKey(uint32_t key);

  // ---- Screens ----
  // The enter action of a screen name of the enter table; null for another name.
  ScreenEnter EnterActionOf(std::u16string_view screen) const;
  // With an action: pushes and runs it. Without: back, when the stack holds two or more.
  void GoToScreen(ScreenEnter action);
  void OpenScreenByName(std::u16string_view name);
  void SetupList(toolkit::CSearchEngine* engine, std::u16string_view group,
                 std::u16string_view promptKey);
  void ShowScreenMenu(toolkit::CAdvancedMenuEx& control, std::u16string_view menuName,
                      int32_t layoutMode);
  static std::u16string GetKeyboardLayoutName();
  static std::u16string GetNumericLayoutName();
  // "@within" with the radius in kilometres: one decimal below 1000 m, else whole kilometres.
  static std::u16string RadiusText(int32_t radiusM);
  void AddListItem(std::u16string_view group, std::u16string_view text, int32_t index,
                   void* userData, bool borrow);
  // The engine's item adder (CContentEnumerator::Enumerate hands the objects here).
  static int AddListItemCallback(std::u16string_view category, std::u16string_view text,
                                 int32_t index, void* data, void* owner, bool byReference);
  ListState& SaveListState(std::u16string_view key);
  void RestoreListState(std::u16string_view key);
  ListState* FindListState(std::u16string_view key);
  void ForgetListState(std::u16string_view key);
  // Throws the failing step's result code.
  void FillGeneratedTypes();
  bool SelectMap();

  // Enter actions, in screen order.
  void EnterIndex();
  void EnterPlace();
  void EnterStreet();
  void EnterHouse();
  void EnterDistance();
  void EnterObject();
  void EnterAll();
  void EnterAction();
  void EnterCrossroad();

  // Button handlers, in screen order.
  void OnIndexButton(std::u16string_view name);
  void OnPlaceButton(std::u16string_view name);
  void OnStreetButton(std::u16string_view name);
  void OnHouseButton(std::u16string_view name);
  void OnDistanceButton(std::u16string_view name);
  void OnObjectButton(std::u16string_view name);
  void OnAllButton(std::u16string_view name);
  void OnActionButton(std::u16string_view name);
  void OnCrossroadButton(std::u16string_view name);

  // ---- Result resolution: 1 success, 0 failure ----
  int ShowResult();
  int ShowAllResults();
  int ResolveRoutePoint();
  int ResolveBookmark();

  // The chosen item's kind.
  enum class ItemKind { kBookmark, kContent, kChart };
  ItemKind ChosenItemKind() const;
  // The chart feature scan from feature `from` - 1 down to 1: the first feature whose type
  // matches the chosen item's group and whose name (transliterated under code page 1252 when
  // asked) matches its display text; its index, else -1. The name matched goes to foundName.
  int32_t ScanChartFeatures(int32_t from, bool transliterate, std::u16string* foundName) const;

  // ---- State (tests and the resolution) ----
  int32_t Screen() const { return m_screen; }
  int32_t ActionCode() const { return m_action; }
  void SetActionCode(int32_t code) { m_action = code; }
  const std::u16string& HouseGroup() const { return m_houseGroup; }
  const platform::gdi::Rect& LayoutRect() const { return m_layoutRect; }
  int32_t LayoutMode() const { return m_layoutMode; }
  const std::u16string& ChosenTypeWord() const { return m_typeWord; }
  const std::vector<ScreenEnter>& ScreenStack() const { return m_screenStack; }
  toolkit::CVirtKeyboard& ListControl() { return m_list; }
  toolkit::CAdvancedMenuEx& MenuControl() { return m_menu; }
  CContentEnumerator* Index() const { return m_index; }
  jGeoPoint& PointA() { return m_pointA; }
  jGeoPoint& PointB() { return m_pointB; }
  toolkit::SearchItem& ChosenHouse() { return m_house; }
  toolkit::SearchItem& ChosenItem() { return m_item; }
  toolkit::SearchItem& ChosenCrossStreet() { return m_crossStreet; }
  std::vector<CrossroadInfo>& Crossings() { return m_crossings; }
  uint8_t T9Default() const { return m_t9Default; }
  uint8_t CrossroadFlag() const { return m_crossroad; }
  std::u16string& ResultName() { return m_resultName; }
  const std::u16string& StartScreen() const { return m_startScreen; }
  const std::u16string& Purpose() const { return m_purpose; }
  toolkit::CSearchEngine& Engine1() { return m_engine1; }
  toolkit::CSearchEngine* CurrentEngine() const { return m_current; }
  toolkit::CSearchEngine& Engine2() { return m_engine2; }
  uint8_t RememberState() const { return m_rememberState; }
  const std::map<std::u16string, ListState, std::less<>>& ListStates() const {
    return m_listStates;
  }
  // The dialog's modal end (1 OK, 2 cancel), -1 while it runs; kept for tests that drive the
  // screens without a modal loop.
  int EndCode() const { return m_endCode; }

  // The nested screens' modal runs (tests); unset: DoModal.
  std::function<int(CAtlasDlg& dialog)> mapChoiceDialog;
  std::function<int(CBMarksDlg& dialog)> pointListDialog;

 private:
  void BackOrMenu();
  // House and Crossroad "Button_Done": the chosen target from the list; false to stay.
  bool ChooseFromList(std::u16string_view stateKey, toolkit::SearchItem& target);
  // The bookmark screens of "finish" and "bookmarks".
  void RunPointListScreen(bool recentDestinations);
  void Cancel();
  void EndOk();
  // The list filled, laid out and selected as every alphabetic list screen ends.
  void ShowAlphabeticList(bool selectFirst);
  void OpenPurposeMenu();
  // Ends every enter action: the window invalidated, the screen number set.
  void Finish(int32_t screen);
  int ResolveAction(std::u16string_view name);

  std::u16string m_houseGroup;
  platform::gdi::Rect m_layoutRect;
  int32_t m_layoutMode = 0;
  std::u16string m_typeWord;
  int32_t m_screen = 0;
  std::map<int32_t, ScreenHandler> m_handlers;
  std::vector<ScreenEnter> m_screenStack;
  std::map<std::u16string, ScreenEnter, std::less<>> m_enterTable;
  toolkit::CVirtKeyboard m_list;
  toolkit::CAdvancedMenuEx m_menu;
  CContentEnumerator* m_index = nullptr;
  jGeoPoint m_pointA;
  jGeoPoint m_pointB;
  int32_t m_action = 0;
  toolkit::SearchItem m_house;
  toolkit::SearchItem m_item;
  toolkit::SearchItem m_crossStreet;
  std::vector<CrossroadInfo> m_crossings;
  uint8_t m_t9Default = 0;
  uint8_t m_crossroad = 0;
  std::u16string m_resultName;

 public:
  // Read by the caller: record a chosen finish or intermediate point among the recent
  // destinations. Set at construction, never cleared.
  uint8_t recordDestination = 1;
  // Set by the caller: the Action screen is skipped and the chosen item becomes the finish.
  uint8_t directFinish = 0;

 private:
  std::u16string m_startScreen;
  std::u16string m_purpose;
  toolkit::CSearchEngine m_engine1;
  toolkit::CSearchEngine* m_current = nullptr;
  toolkit::CSearchEngine m_engine2;
  uint8_t m_rememberState = 1;
  std::map<std::u16string, ListState, std::less<>> m_listStates;
  int m_endCode = -1;
};

}  // namespace screens
