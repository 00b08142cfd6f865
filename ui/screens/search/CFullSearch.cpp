// The address search: construction, the caller's inputs and result, and the start.
#include "ui/screens/search/CFullSearch.h"

namespace screens {

CFullSearch::CFullSearch() : toolkit::CADMBaseDialog(nullptr) {}

CFullSearch::~CFullSearch() = default;

int CFullSearch::GetResult(jGeoPoint& a, jGeoPoint& b, std::u16string& name) const {
  a = m_pointA;
  b = m_pointB;
  name = m_resultName;
  return m_action;
}

bool CFullSearch::PreTranslateMessage(platform::fw::Message& message) {
  return CADMBaseDialog::PreTranslateMessage(message);
}
bool CFullSearch::OnInitDialog() { return CADMBaseDialog::OnInitDialog(); }
void CFullSearch::OnOK() {}
void CFullSearch::OnMenuKey(uint32_t) {}
void CFullSearch::OnMenuTimer(uint32_t id) { CADMBaseDialog::OnMenuTimer(id); }
void CFullSearch::OnSize(int32_t w, int32_t h) { CADMBaseDialog::OnSize(w, h); }
void CFullSearch::OnPaint(platform::gdi::Dc& dc) { CADMBaseDialog::OnPaint(dc); }
void CFullSearch::OnPointerDown(int32_t, int32_t) {}
void CFullSearch::OnPointerMove(int32_t, int32_t) {}
void CFullSearch::OnPointerUp(int32_t, int32_t) {}
bool CFullSearch::OnWheel(int32_t, int32_t, int32_t) { return false; }
void CFullSearch::DispatchMenuResult(int) {}
int CFullSearch::HandleArrowKey(uint32_t) { return 0; }
void CFullSearch::GoToScreen(ScreenEnter) {}
void CFullSearch::OpenScreenByName(std::u16string_view) {}
void CFullSearch::SetupList(toolkit::CSearchEngine*, std::u16string_view, std::u16string_view) {}
void CFullSearch::ShowScreenMenu(toolkit::CAdvancedMenuEx&, std::u16string_view, int32_t) {}
std::u16string CFullSearch::GetKeyboardLayoutName() { return u"alpha-en"; }
std::u16string CFullSearch::GetNumericLayoutName() { return u"numeric"; }
void CFullSearch::AddListItem(std::u16string_view, std::u16string_view, int32_t, void*, bool) {}
int CFullSearch::AddListItemCallback(std::u16string_view, std::u16string_view, int32_t, void*,
                                     void*, bool) {
  return 1;
}
ListState& CFullSearch::SaveListState(std::u16string_view key) {
  return m_listStates[std::u16string(key)];
}
void CFullSearch::RestoreListState(std::u16string_view) {}
ListState* CFullSearch::FindListState(std::u16string_view) { return nullptr; }
void CFullSearch::ForgetListState(std::u16string_view) {}
void CFullSearch::FillGeneratedTypes() {}
bool CFullSearch::SelectMap() { return false; }
void CFullSearch::EnterIndex() {}
void CFullSearch::EnterPlace() {}
void CFullSearch::EnterStreet() {}
void CFullSearch::EnterHouse() {}
void CFullSearch::EnterDistance() {}
void CFullSearch::EnterObject() {}
void CFullSearch::EnterAll() {}
void CFullSearch::EnterAction() {}
void CFullSearch::EnterCrossroad() {}
void CFullSearch::OnIndexButton(std::u16string_view) {}
void CFullSearch::OnPlaceButton(std::u16string_view) {}
void CFullSearch::OnStreetButton(std::u16string_view) {}
void CFullSearch::OnHouseButton(std::u16string_view) {}
void CFullSearch::OnDistanceButton(std::u16string_view) {}
void CFullSearch::OnObjectButton(std::u16string_view) {}
void CFullSearch::OnAllButton(std::u16string_view) {}
void CFullSearch::OnActionButton(std::u16string_view) {}
void CFullSearch::OnCrossroadButton(std::u16string_view) {}

}  // namespace screens
