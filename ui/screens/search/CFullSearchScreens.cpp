// The address search's screens: opening one by name, the screen history, the list and menu
// set-up every screen shares, and the enter action of each screen.
#include <cmath>
#include <cstdio>

#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "host/ShellHost.h"
#include "engine/map/chart/jChart.h"
#include "ui/screens/search/CFullSearch.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/address/StreetHouses.h"
#include "ui/screens/search/ChartFeatureScan.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinTextFormat.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/TimingLog.h"
#include "ui/toolkit/search/WordList.h"

namespace screens {
namespace full_search_screens {

// Radii in metres offered by the distance screen, listed in this order after the "everywhere" row.
constexpr int32_t kRadiiM[] = {500, 1000, 2000, 3000, 4000, 5000, 10000, 15000, 20000};

// Falls back to the key itself when there is no language manager, so a prompt shows its key rather
// than nothing.
std::u16string LanguageText(std::u16string_view key) {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  return lang != nullptr ? lang->GetText(key) : std::u16string(key);
}

bool Is(std::u16string_view name, std::u16string_view word) {
  return platform::EqualsNoCase(name, word);
}

}  // namespace full_search_screens

// ---- History

void CFullSearch::GoToScreen(ScreenEnter action) {
  // A non-null action is pushed and run. A null action means back: the current screen is popped
  // and the one below it is entered again.
  if (action != nullptr) {
    m_screenStack.push_back(action);
    (this->*action)();
    return;
  }
  // The first screen is never popped: with one entry or none, back does nothing.
  if (m_screenStack.size() < 2) return;
  m_screenStack.pop_back();
  (this->*m_screenStack.back())();
}

// ---- Opening by name

void CFullSearch::OpenScreenByName(std::u16string_view name) {
  // Only the "cross" name sets the crossroad flag, so every open starts with it cleared.
  m_crossroad = 0;
  // The four index screens share their start: the map to search in, then the categories.
  auto start = [&](uint32_t refresh) {
    if (!SelectMap()) {
      Cancel();
      return false;
    }
    if (IsCreated()) toolkit::SetActiveDialogWindow(Handle());
    m_index->Refresh(refresh);
    return true;
  };
  if (full_search_screens::Is(name, u"all")) {
    if (!start(kRefreshAll)) return;
    GoToScreen(&CFullSearch::EnterAll);
  }
  if (full_search_screens::Is(name, u"addr")) {
    if (!start(kRefreshStreets)) return;
    GoToScreen(&CFullSearch::EnterStreet);
  }
  if (full_search_screens::Is(name, u"place")) {
    if (!start(kRefreshOthers)) return;
    FillGeneratedTypes();
    GoToScreen(&CFullSearch::EnterPlace);
  }
  if (full_search_screens::Is(name, u"cross")) {
    if (!start(kRefreshStreets)) return;
    m_crossroad = 1;
    GoToScreen(&CFullSearch::EnterStreet);
  }
  // Both point lists run as their own modal dialog rather than as a screen of this menu; "finish"
  // opens the recent destinations.
  if (full_search_screens::Is(name, u"finish")) RunPointListScreen(true);
  if (full_search_screens::Is(name, u"bookmarks")) RunPointListScreen(false);
  if (full_search_screens::Is(name, toolkit::kButtonDone) ||
      full_search_screens::Is(name, u"StdButtonClose"))
    Cancel();
}

// Runs the bookmarks or recent-destination dialog, saves the list if the dialog changed it, and
// turns its end code into m_action and the chosen point.
void CFullSearch::RunPointListScreen(bool recentDestinations) {
  jContext* context = ContentSource().Context();
  jPointList* list = nullptr;
  if (context != nullptr) list = recentDestinations ? &context->RecentPoints() : &context->Bookmarks();
  CBMarksDlg dialog(list, m_t9Default, recentDestinations ? u"finishbm" : u"bookmarks",
                    recentDestinations ? u"bmfinishaction" : u"bmaction", nullptr);
  dialog.finishAtOnce = directFinish;
  const int code = pointListDialog ? pointListDialog(dialog) : dialog.DoModal();

  // Reset first, so that an end code the switch does not know leaves no action.
  m_action = kSearchNone;
  // A failed save is only logged; the chosen action still goes ahead.
  if (dialog.changed != 0 && context != nullptr) {
    const char16_t* file = recentDestinations ? u"bmfinish.dat" : u"bookmarks.dat";
    const std::u16string path = context->GetModulePath(file);
    const int saved =
        recentDestinations ? context->SaveRecentPoints(path) : context->SaveBookmarks(path);
    if (saved == 0) {
      jErrorLogDated("address search: cannot save %s", platform::Utf16ToUtf8(path).c_str());
    }
  }
  recordDestination = 1;
  switch (code) {
    case kBMarksFinish:
      m_action = kSearchSetFinish;
      break;
    case kBMarksStart:
      m_action = kSearchSetStart;
      break;
    case kBMarksShow:
      // Only the recent destinations end so; the bookmarks list shows its point itself.
      if (recentDestinations) m_action = kSearchShow;
      break;
    case kBMarksPoint:
      m_action = kSearchSetPoint;
      break;
    default:
      break;
  }
  const jPointNode* chosen = dialog.GetSelectedBookmark();
  // Both result points take the chosen position. Only the show action also puts a mark on the map,
  // under the map-data lock that drawing holds.
  if (m_action != kSearchNone) {
    m_pointA = dialog.chosenPosition;
    m_pointB = dialog.chosenPosition;
    if (m_action == kSearchShow && context != nullptr) {
      const std::u16string markName(chosen != nullptr ? chosen->Name() : std::u16string_view());
      jContextLock lock(*context, &jContext::LockMapData);
      context->AddMark(m_pointA.latitude, m_pointA.longitude, markName.c_str());
    }
  }
  if (chosen != nullptr) m_resultName.assign(chosen->Name());

  // Back returns to the index screen, or to the caller's named menu when a purpose was given.
  // Every other end closes this dialog.
  if (dialog.closedByBack != 0) {
    if (m_purpose.empty()) {
      GoToScreen(&CFullSearch::EnterIndex);
    } else {
      OpenPurposeMenu();
    }
    return;
  }
  Cancel();
}

// The dialog is cancelled before the host opens the named menu.
void CFullSearch::OpenPurposeMenu() {
  Cancel();
  shellbase::Host().OpenNamedMenu(m_purpose);
}

// With a purpose, back leaves for the caller's menu instead of stepping through the screen
// history.
void CFullSearch::BackOrMenu() {
  if (!m_purpose.empty()) {
    OpenPurposeMenu();
    return;
  }
  GoToScreen(nullptr);
}

// ---- Shared set-up

void CFullSearch::SetupList(toolkit::CSearchEngine* engine, std::u16string_view group,
                            std::u16string_view promptKey) {
  m_list.SetItems(engine, group, nullptr);
  m_list.SetCaption(full_search_screens::LanguageText(promptKey));
  m_list.SetT9Mode(m_t9Default != 0);
}

void CFullSearch::ShowScreenMenu(toolkit::CAdvancedMenuEx& control, std::u16string_view menuName,
                                 int32_t layoutMode) {
  // Kept so that OnSize rebuilds the active menu in the same layout mode.
  m_layoutMode = layoutMode;
  SetActiveMenu(&control, layoutMode);
  const std::u16string name(menuName);
  // A missing skin menu is logged and the build still runs on whatever the control holds.
  if (control.Load(name.c_str(), false) != toolkit::S_OK) {
    jErrorLogDated("address search: no skin menu %s", platform::Utf16ToUtf8(name).c_str());
  }
  SetMenuRect(m_layoutRect);
  control.Build(m_layoutRect, layoutMode);
  if (toolkit::IsKeyNavigation()) control.FocusFirstItem();
}

std::u16string CFullSearch::GetKeyboardLayoutName() {
  const toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  const bool qwerty = shellbase::IsQwertyKeyboard();
  // "alpha-en" is used when there is no language manager or the current language is unknown to it.
  if (lang == nullptr || lang->FindLanguage(lang->GetLanguage()) == nullptr) return u"alpha-en";
  return lang->GetKeyboardName(lang->GetLanguage(), true, qwerty);
}

std::u16string CFullSearch::GetNumericLayoutName() {
  return shellbase::IsQwertyKeyboard() ? u"numeric_qwerty" : u"numeric";
}

void CFullSearch::AddListItem(std::u16string_view group, std::u16string_view text, int32_t index,
                              void* userData, bool borrow) {
  // Items go into the screen's current engine, or into m_engine1 when none is set. The item number
  // is the count before the add, so numbers run 0, 1, 2 and so on in order of adding.
  toolkit::CSearchEngine* engine = m_current != nullptr ? m_current : &m_engine1;
  toolkit::SearchGroup& items = *engine->GetGroup(group, true);
  // The key points at the engine's own copy of the group name.
  const char16_t* key = engine->Groups().find(group)->first.c_str();
  const int32_t number = engine->GetItemCount();
  const std::u16string copy(text);
  // With borrow, the caller's buffer is passed and marked as borrowed; otherwise the local copy is
  // passed with borrow false.
  engine->SetItem(number, toolkit::SearchItem(key, borrow ? text.data() : copy.c_str(), index,
                                              userData, borrow));
  items.push_back(number);
  const toolkit::CWordList empty;
  // Each new item starts with empty plain and T9 word lists.
  engine->SetWords(toolkit::WordKind::kPlain, number, empty);
  engine->SetWords(toolkit::WordKind::kT9, number, empty);
}

int CFullSearch::AddListItemCallback(std::u16string_view category, std::u16string_view text,
                                     int32_t index, void* data, void* owner, bool byReference) {
  // The owner is the screen object handed to Enumerate; a null owner adds nothing and returns 0.
  auto* self = static_cast<CFullSearch*>(owner);
  if (self == nullptr) return 0;
  // Shown as the address index shows its own items: transliterated under code page 1252, so
  // that the names resolve as they do from the index.
  std::u16string shown;
  if (TransliterateListedName(text, shown)) {
    // The transliterated form lives only in the local string here, so it is never passed as
    // borrowed.
    self->AddListItem(category, shown, index, data, false);
    return 1;
  }
  self->AddListItem(category, text, index, data, byReference);
  return 1;
}

void CFullSearch::ShowAlphabeticList(bool selectFirst) {
  ShowScreenMenu(m_list, GetKeyboardLayoutName(), kSearchLayoutPlain);
  if (selectFirst) {
    // With selectFirst, the selection starts at the first row and is then moved by the list's own
    // next and previous steps.
    m_list.SetSelection(0, 0);
    m_list.SelectNext();
    m_list.SelectPrev();
  }
}

// m_screen picks the handler that DispatchMenuResult calls for an activated item.
void CFullSearch::Finish(int32_t screen) {
  if (IsCreated()) Invalidate();
  m_screen = screen;
}

// ---- Enter actions

void CFullSearch::EnterIndex() {
  ShowScreenMenu(m_menu, u"index", kSearchLayoutPlain);
  // Both private engines are emptied; the index screen lists nothing of its own.
  m_engine1.Clear();
  m_engine2.Clear();
  Finish(kSearchIndex);
}

void CFullSearch::EnterPlace() {
  // Distance 0 means no radius limit. The distance screen's saved choice is dropped, so each new
  // place search starts from it afresh.
  m_index->SetDistance(0);
  ShowScreenMenu(m_menu, u"GeneratedTypes", kSearchLayoutPlain);
  ForgetListState(u"distance");
  Finish(kSearchPlace);
}

void CFullSearch::EnterStreet() {
  m_index->SetDistance(0);
  toolkit::CTimingLog::Instance()->Clear();
  m_current = &m_index->GetEngine();
  const std::u16string_view street = GetStreetWord();
  // The street group is created if missing before the list is bound to it.
  m_current->GetGroup(street, true);
  SetupList(m_current, street, u"@select street");
  toolkit::CTimingLog::Instance()->Add(u"Keyboard inited");
  ShowAlphabeticList(true);
  m_list.SetT9Mode(m_t9Default != 0);
  RestoreListState(u"street");
  // The house and crossroad choices belonged to the street being left, so their saved states are
  // dropped.
  ForgetListState(u"house");
  ForgetListState(u"crossroad");
  toolkit::CTimingLog::Instance()->Add(u"Screen created");
  Finish(kSearchStreet);
}

void CFullSearch::EnterHouse() {
  jContext* context = ContentSource().Context();
  jChartSet* mapSet = context != nullptr ? jChartSet::Of(context->CurrentChartSet()) : nullptr;
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  // Without a map set, a current chart or a language pack, nothing changes and the previous screen
  // stays.
  if (mapSet == nullptr || m_index->GetCurrentChart() == nullptr || lang == nullptr) return;
  m_current = &m_engine1;
  m_engine1.Clear();
  m_houseGroup = lang->GetText(u"@house");
  // The group name is cut to fit kHouseGroupChars including its terminator.
  if (m_houseGroup.size() > kHouseGroupChars - 1) m_houseGroup.resize(kHouseGroupChars - 1);
  int32_t number = 0;
  if (const StreetHouses* houses = StreetHousesOf(mapSet, m_item.Value())) {
    for (const StreetHouses::House& house : houses->All()) {
      // Houses are numbered from 1 in the order the street gives them.
      AddListItem(m_houseGroup, house.text, ++number, nullptr, false);
    }
  }
  toolkit::SearchGroup* group = m_engine1.GetGroup(m_houseGroup, true);
  m_engine1.BuildWordIndex(*group);
  m_engine1.BuildPrefixGroups(*group, 0);
  SetupList(&m_engine1, m_houseGroup, u"@select house");
  m_list.SetT9Mode(false);
  ShowScreenMenu(m_list, GetNumericLayoutName(), kSearchLayoutHouse);
  // The selection is cleared, so that a restored state or the user picks the house.
  m_list.SetSelection(-1, -1);
  RestoreListState(u"house");
  Finish(kSearchHouse);
}

std::u16string CFullSearch::RadiusText(int32_t radiusM) {
  char value[32];
  // Below 1 km the value keeps one decimal, so 500 gives "0.5". Otherwise it is whole kilometres,
  // rounded, so 15000 gives "15". The text is then placed into the "@within" phrase.
  if (radiusM < 1000) {
    std::snprintf(value, sizeof value, "%.1f", radiusM * 0.001);
  } else {
    std::snprintf(value, sizeof value, "%d", static_cast<int>(std::lround(radiusM * 0.001)));
  }
  return toolkit::FormatSkinText(full_search_screens::LanguageText(u"@within"),
                                 platform::Utf8ToUtf16(value));
}

void CFullSearch::EnterDistance() {
  m_current = &m_engine1;
  m_engine1.Clear();
  // "Everywhere" comes first and carries no radius in its user data.
  AddListItem(u"", full_search_screens::LanguageText(u"@everywhere"), 0, nullptr, false);
  for (const int32_t radius : full_search_screens::kRadiiM) {
    // The radius rides in the user data, as a number, never as an address.
    AddListItem(u"", RadiusText(radius), 0,
                reinterpret_cast<void*>(static_cast<intptr_t>(radius)), false);
  }
  m_engine1.BuildWordIndex(*m_engine1.GetGroup(u"", true));
  // A new distance starts a new object search, so the chosen item, house and crossing are all
  // dropped.
  m_house = toolkit::SearchItem();
  m_item = toolkit::SearchItem();
  m_crossStreet = toolkit::SearchItem();
  SetupList(&m_engine1, u"", u"@select distance");
  ShowScreenMenu(m_list, GetNumericLayoutName(), kSearchLayoutDistance);
  RestoreListState(u"distance");
  // Without a restored choice, the first row ("everywhere") is selected.
  if (m_list.GetSelectedIndex() == -1) m_list.SetSelection(0, 0);
  ForgetListState(u"object");
  Finish(kSearchDistance);
}

void CFullSearch::EnterObject() {
  // With no radius, the whole index engine serves the list. With a radius, only the items the
  // index enumerates for the type word are copied into m_engine1.
  if (m_index->GetDistance() == 0) {
    m_current = &m_index->GetEngine();
  } else {
    m_current = &m_engine1;
    m_engine1.Clear();
    const auto& categories = m_index->GetCategoryMap();
    const auto found = categories.find(m_typeWord);
    // A type word missing from the category map is enumerated with content 0.
    const int32_t content = found != categories.end() ? found->second : 0;
    m_index->Enumerate(m_typeWord, content, &CFullSearch::AddListItemCallback, this);
    m_engine1.BuildWordIndex(*m_engine1.GetGroup(m_typeWord, true));
  }
  m_current->GetGroup(m_typeWord, true);
  SetupList(m_current, m_typeWord, u"@select object");
  ShowAlphabeticList(true);
  RestoreListState(u"object");
  Finish(kSearchObject);
}

void CFullSearch::EnterAll() {
  m_index->SetDistance(0);
  m_current = &m_index->GetEngine();
  m_current->GetGroup(kTotalGroup, true);
  SetupList(m_current, kTotalGroup, u"@select object");
  toolkit::CTimingLog::Instance()->Add(u"Keyboard inited");
  ShowAlphabeticList(true);
  m_list.SetT9Mode(m_t9Default != 0);
  RestoreListState(u"all");
  // The all screen starts a new search, so the saved state of every other list screen is dropped.
  for (const char16_t* key : {u"street", u"house", u"distance", u"object", u"crossroad"}) {
    ForgetListState(key);
  }
  Finish(kSearchAll);
}

void CFullSearch::EnterAction() {
  // With direct finish there is no action menu. The item becomes the finish at once, and the
  // dialog ends OK if it resolves to a point, else cancels with no action.
  if (directFinish != 0) {
    m_action = kSearchSetFinish;
    if (ResolveRoutePoint() != 0) {
      EndOk();
    } else {
      m_action = kSearchNone;
      Cancel();
    }
    // The dialog has ended: no action menu to show.
    return;
  }
  ShowScreenMenu(m_menu, u"action", kSearchLayoutPlain);
  Finish(kSearchAction);
}

void CFullSearch::EnterCrossroad() {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  jContext* context = ContentSource().Context();
  // The chart the street lies in: the base chart or a name chart.
  const jChart* chart = m_index->ChartOf(m_item.Value());
  // If anything is missing, the screen does not change.
  if (context == nullptr || context->CurrentChartSet() == nullptr || chart == nullptr ||
      lang == nullptr) {
    return;
  }
  m_current = &m_engine2;
  m_engine2.Clear();
  m_crossings.clear();
  // The list may show the street's name transliterated; the chart knows it as stored.
  const std::u16string_view type = m_item.Key() != nullptr ? m_item.Key() : u"";
  std::u16string street(m_item.Text());
  NamedFeature stored;
  if (FindChartFeature(*chart, static_cast<int32_t>(chart->FeatureCount()), type, street, true,
                       &stored) >= 0 &&
      stored.name != nullptr) {
    street = stored.name;
  }
  // A failed crossing search lists no crossings rather than partial ones.
  if (FindCrossroad(street, type, chart, m_crossings) == 0) m_crossings.clear();
  for (size_t i = 0; i < m_crossings.size(); ++i) {
    // Item indexes start at 1, one past the position in m_crossings.
    AddListItem(m_crossings[i].typeWord, ListedName(m_crossings[i].name),
                static_cast<int32_t>(i + 1), nullptr, false);
  }
  // Every crossing street is listed, whatever its type word: "total" gathers them all.
  toolkit::SearchGroup& total = *m_engine2.GetGroup(kTotalGroup, true);
  for (int32_t i = 0; i < m_engine2.GetItemCount(); ++i) total.push_back(i);
  m_engine2.BuildWordIndex(total);
  m_engine2.BuildPrefixGroups(total, 0);
  SetupList(&m_engine2, kTotalGroup, u"@select street");
  m_list.SetT9Mode(m_t9Default != 0);
  // No first selection is forced here; a saved crossroad state may set one.
  ShowAlphabeticList(false);
  RestoreListState(u"crossroad");
  Finish(kSearchCrossroad);
}

}  // namespace screens
