// The address search: construction, the caller's inputs and result, the start and the end.
#include "ui/screens/search/CFullSearch.h"

#include "engine/core/text/jErrorLog.h"
#include "platform/Text.h"
#include "host/ShellHost.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/TimingLog.h"

namespace screens {

CFullSearch::CFullSearch() : toolkit::CADMBaseDialog(nullptr) {
  m_houseGroup.reserve(kHouseGroupChars);
  SetActiveMenu(nullptr, 0);
  // Keyed by screen number; the current screen's entry runs on an activated item.
  m_handlers = {
      {kSearchIndex, &CFullSearch::OnIndexButton},
      {kSearchPlace, &CFullSearch::OnPlaceButton},
      {kSearchStreet, &CFullSearch::OnStreetButton},
      {kSearchHouse, &CFullSearch::OnHouseButton},
      {kSearchDistance, &CFullSearch::OnDistanceButton},
      {kSearchObject, &CFullSearch::OnObjectButton},
      {kSearchAll, &CFullSearch::OnAllButton},
      {kSearchAction, &CFullSearch::OnActionButton},
      {kSearchCrossroad, &CFullSearch::OnCrossroadButton},
  };
  // Keys match exactly, case included: "Index" is found, "index" gives null.
  m_enterTable = {
      {u"All", &CFullSearch::EnterAll},         {u"Street", &CFullSearch::EnterStreet},
      {u"Place", &CFullSearch::EnterPlace},     {u"Distance", &CFullSearch::EnterDistance},
      {u"Object", &CFullSearch::EnterObject},   {u"Index", &CFullSearch::EnterIndex},
      {u"House", &CFullSearch::EnterHouse},     {u"Action", &CFullSearch::EnterAction},
      {u"Crossroad", &CFullSearch::EnterCrossroad},
  };
  // The address index; the distance and action handlers set its radius through this pointer.
  m_index = &GetContentEnumerator();
}

CFullSearch::~CFullSearch() {
  // The base's targets point at the controls, which go before the base.
  ResetMenus();
}

// Copies whatever the screens left, whether the dialog ended with OK or cancel.
int CFullSearch::GetResult(jGeoPoint& a, jGeoPoint& b, std::u16string& name) const {
  a = m_pointA;
  b = m_pointB;
  name = m_resultName;
  return m_action;
}

CFullSearch::ScreenEnter CFullSearch::EnterActionOf(std::u16string_view screen) const {
  const auto found = m_enterTable.find(screen);
  return found != m_enterTable.end() ? found->second : nullptr;
}

bool CFullSearch::OnInitDialog() {
  CADMBaseDialog::OnInitDialog();
  // Reset to -1 so the checks below notice a screen that ended the dialog while opening.
  m_endCode = -1;
  m_layoutRect = WindowRect();
  toolkit::CSkinImageStore* store = toolkit::CSkinImageStore::Instance();
  m_list.SetImageStore(store);
  m_menu.SetImageStore(store);
  // Only int32_t codes are caught: those thrown while opening the first screen and by a failed
  // keyboard load.
  try {
    // An empty start screen means the Index screen.
    if (!m_startScreen.empty()) {
      OpenScreenByName(m_startScreen);
    } else {
      GoToScreen(EnterActionOf(u"Index"));
    }
    toolkit::CTimingLog::Instance()->Add(u"Types enumed");
    // Runs only when the first screen left the dialog open and did not make the list the keyboard
    // target.
    if (m_endCode == -1 && KeyboardTarget() != &m_list) {
      // The list keeps a keyboard even while a skin menu is shown, so the first list screen
      // finds one.
      const std::u16string keyboard = GetKeyboardLayoutName();
      if (m_list.Load(keyboard.c_str(), false) != toolkit::S_OK) throw toolkit::E_FAIL;
    }
    toolkit::CTimingLog::Instance()->Add(u"Init dialog done");
    m_list.SetT9Mode(m_t9Default != 0);
  } catch (int32_t code) {
    // A failed start logs the code in hex and ends the dialog as cancelled, skipping the layout.
    jErrorLogDated("address search: starting failed with 0x%08x", static_cast<unsigned>(code));
    Cancel();
    return true;
  }
  // A screen that already ended the dialog gets no full-screen layout.
  if (m_endCode != -1) return true;
  ApplyFullScreen(true);
  if (toolkit::IsKeyNavigation() && KeyboardTarget() != nullptr) {
    KeyboardTarget()->FocusFirstItem();
  }
  toolkit::SetDialogRect(WindowRect());
  const platform::gdi::Rect client = ClientRect();
  // The menus are laid out to the client area's size after the dialog rect is recorded.
  LayoutMenus(client.Width(), client.Height());
  return true;
}

void CFullSearch::Cancel() {
  // The end code is set before EndDialog so EndCode reports it even with no modal loop.
  m_endCode = platform::fw::kIdCancel;
  EndDialog(platform::fw::kIdCancel);
}

void CFullSearch::EndOk() {
  m_endCode = platform::fw::kIdOk;
  EndDialog(platform::fw::kIdOk);
}

}  // namespace screens
