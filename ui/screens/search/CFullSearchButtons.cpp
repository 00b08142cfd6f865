// The address search's button handlers: what the item the user activated on each screen does.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "platform/Text.h"
#include "ui/screens/search/CFullSearch.h"

namespace screens {
namespace {

// Item names compare without case, so "button1" is the back button too.
bool Is(std::u16string_view name, std::u16string_view word) {
  return platform::EqualsNoCase(name, word);
}

constexpr std::u16string_view kBack = u"Button1";

// True only for an item with a non-empty group key.
bool HasGroup(const toolkit::SearchItem& item) {
  return item.Key() != nullptr && item.Key()[0] != u'\0';
}

}  // namespace

// Examples: "2.5" gives 2500; "", "abc", "2.5x" and "-1" give 0; "0.0005" truncates to 0.
int32_t TypedRadiusM(std::u16string_view typed) {
  const std::string text = platform::Utf16ToUtf8(typed);
  if (text.empty()) return 0;
  char* end = nullptr;
  const double km = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(km) || km < 0.0) return 0;
  const double metres = km * 1000.0;
  // A finite km can still overflow to infinity once multiplied, and that is clamped too.
  if (!std::isfinite(metres) || metres > kMaxSearchRadiusM) {
    return static_cast<int32_t>(kMaxSearchRadiusM);
  }
  return static_cast<int32_t>(metres);
}

void CFullSearch::OnIndexButton(std::u16string_view name) {
  // Earlier choices are cleared so a new path starts with no house, item or cross street.
  m_house = toolkit::SearchItem();
  m_item = toolkit::SearchItem();
  m_crossStreet = toolkit::SearchItem();
  try {
    OpenScreenByName(name);
  } catch (int32_t code) {
    jErrorLogDated("address search: opening a screen failed with 0x%08x", static_cast<unsigned>(code));
    Cancel();
  }
}

void CFullSearch::OnPlaceButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    BackOrMenu();
  } else if (Is(name, u"Button2")) {
    Cancel();
  } else {
    // Any other name is the chosen place type word, followed by the radius screen.
    m_typeWord.assign(name);
    GoToScreen(&CFullSearch::EnterDistance);
  }
}

void CFullSearch::OnStreetButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    BackOrMenu();
    return;
  }
  if (!Is(name, toolkit::kButtonDone)) return;
  SaveListState(u"street");
  m_item = m_list.GetSelectedItem();
  // An empty selection keeps the Street screen open.
  if (m_item.Text()[0] == u'\0') return;
  // The crossroad flag picks the next screen, whose remembered list is forgotten so it opens fresh
  // for the new street.
  if (m_crossroad != 0) {
    ForgetListState(u"crossroad");
    GoToScreen(&CFullSearch::EnterCrossroad);
  } else {
    ForgetListState(u"house");
    GoToScreen(&CFullSearch::EnterHouse);
  }
}

bool CFullSearch::ChooseFromList(std::u16string_view stateKey, toolkit::SearchItem& target) {
  // Tries the engine's selected item, then empty typed text (no target), then the first item whose
  // text equals the typed text exactly; typed "12" with no selection matches an item "12".
  // Otherwise false, and the screen stays.
  const ListState& state = SaveListState(stateKey);
  const toolkit::SearchItem* selected =
      m_current != nullptr ? m_current->GetItem(state.selectedItem) : nullptr;
  if (selected != nullptr) {
    target = *selected;
    return true;
  }
  if (state.text.empty()) {
    target = toolkit::SearchItem();  // none: the street itself is the result
    return true;
  }
  for (int32_t i = 0; m_current != nullptr && i < m_current->GetItemCount(); ++i) {
    const toolkit::SearchItem* item = m_current->GetItem(i);
    if (item != nullptr && state.text == item->Text()) {
      target = *item;
      return true;
    }
  }
  return false;
}

void CFullSearch::OnHouseButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    GoToScreen(nullptr);
  } else if (Is(name, toolkit::kButtonDone) && ChooseFromList(u"house", m_house)) {
    GoToScreen(&CFullSearch::EnterAction);
  }
}

void CFullSearch::OnDistanceButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    GoToScreen(nullptr);
    return;
  }
  if (!Is(name, toolkit::kButtonDone)) return;
  SaveListState(u"distance");
  int32_t radiusM = 0;
  // A selected row carries its radius in metres as user data; otherwise the typed text is parsed,
  // so "0.5" gives 500.
  if (m_list.GetSelectedIndex() >= 0) {
    radiusM = static_cast<int32_t>(
        reinterpret_cast<intptr_t>(m_list.GetSelectedItem().UserData()));
  } else {
    radiusM = TypedRadiusM(m_list.GetText());
  }
  // The radius stays on the index until the Action screen clears it.
  m_index->SetDistance(radiusM);
  GoToScreen(&CFullSearch::EnterObject);
}

void CFullSearch::OnObjectButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    GoToScreen(nullptr);
    return;
  }
  if (!Is(name, toolkit::kButtonDone)) return;
  m_item = m_list.GetSelectedItem();
  // An item without a group is ignored before any list state is saved.
  if (!HasGroup(m_item)) return;
  SaveListState(u"object");
  m_house = toolkit::SearchItem();
  m_crossStreet = toolkit::SearchItem();
  GoToScreen(&CFullSearch::EnterAction);
}

void CFullSearch::OnAllButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    BackOrMenu();
    return;
  }
  // There is no Done check here, but the name is forwarded unchanged, so the street and object
  // handlers still act only on Done.
  m_item = m_list.GetSelectedItem();
  if (!HasGroup(m_item)) return;
  SaveListState(u"all");
  m_house = toolkit::SearchItem();
  m_crossStreet = toolkit::SearchItem();
  // Zero only while the forwarded handler runs, and restored to 1 after.
  m_rememberState = 0;
  if (GetStreetWord() == m_item.Key()) {
    OnStreetButton(name);
  } else {
    OnObjectButton(name);
  }
  m_rememberState = 1;
}

int CFullSearch::ResolveAction(std::u16string_view name) {
  if (Is(name, u"SetStart")) {
    m_action = kSearchSetStart;
    return ResolveRoutePoint();
  }
  if (Is(name, u"SetFinish")) {
    m_action = kSearchSetFinish;
    return ResolveRoutePoint();
  }
  if (Is(name, u"SetPoint")) {
    m_action = kSearchSetPoint;
    return ResolveRoutePoint();
  }
  if (Is(name, u"Show")) {
    m_action = kSearchShow;
    return ShowResult();
  }
  if (Is(name, u"ShowAll")) {
    m_action = kSearchShowAll;
    return ShowAllResults();
  }
  if (Is(name, u"AddToBookmark")) {
    // The bookmark action is set only on success; the others are set before resolving.
    const int resolved = ResolveBookmark();
    if (resolved != 0) m_action = kSearchAddBookmark;
    return resolved;
  }
  return 0;
}

void CFullSearch::OnActionButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    GoToScreen(nullptr);
    return;
  }
  m_action = kSearchNone;
  // A failed resolution forces None even after ResolveAction set a code, so the search ends
  // cancelled.
  if (ResolveAction(name) == 0) m_action = kSearchNone;
  m_index->SetDistance(0);
  if (m_action != kSearchNone) {
    EndOk();
  } else {
    Cancel();
  }
}

void CFullSearch::OnCrossroadButton(std::u16string_view name) {
  if (Is(name, kBack)) {
    GoToScreen(nullptr);
  } else if (Is(name, toolkit::kButtonDone) && ChooseFromList(u"crossroad", m_crossStreet)) {
    GoToScreen(&CFullSearch::EnterAction);
  }
}

}  // namespace screens
