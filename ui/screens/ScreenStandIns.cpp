#include "ui/screens/ScreenStandIns.h"

namespace screens {

CAtlasDlg::CAtlasDlg(std::u16string_view menuName, platform::fw::Window*) : m_menuName(menuName) {}

void CAtlasDlg::SetItems(AtlasEntry* entries, int32_t count, bool singleChoice, bool) {
  m_entries = entries;
  m_count = entries != nullptr && count > 0 ? count : 0;
  m_single = singleChoice;
  // In single choice the last ticked entry starts selected.
  if (m_single) {
    for (int32_t i = 0; i < m_count; ++i) {
      if (m_entries[i].checked != 0) m_selected = i;
    }
  }
}

int CAtlasDlg::DoModal() {
  return Run(*this, m_menuName, kStandInClosed);
}

std::u16string CAtlasDlg::GetSelectedText() const {
  if (m_entries == nullptr || m_selected < 0 || m_selected >= m_count) return {};
  return m_entries[m_selected].text != nullptr ? m_entries[m_selected].text : u"";
}


int CFullSearch::DoModal() {
  return Run(*this, m_startScreen, kStandInClosed);
}

int CFullSearch::GetResult(jGeoPoint& a, jGeoPoint& b, std::u16string& name) const {
  a = m_a;
  b = m_b;
  name = m_name;
  return m_action;
}

void CFullSearch::SetResult(int action, const jGeoPoint& a, const jGeoPoint& b,
                            std::u16string_view name) {
  m_action = action;
  m_a = a;
  m_b = b;
  m_name = name;
}


CBMarksDlg::CBMarksDlg(jPointList* listHead, uint8_t, std::u16string_view menuName,
                       std::u16string_view actionMenuName, platform::fw::Window*)
    : m_listHead(listHead), m_menuName(menuName), m_actionMenuName(actionMenuName) {}

int CBMarksDlg::DoModal() {
  return Run(*this, m_menuName, kStandInOk);
}


CLegendDlg::CLegendDlg(platform::fw::Window*) {}

int CLegendDlg::Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish) {
  if (route == nullptr) return 0;
  m_hasStart = start != nullptr;
  m_hasFinish = finish != nullptr;
  if (start != nullptr) m_start = *start;
  if (finish != nullptr) m_finish = *finish;
  m_rows = 0;
  if (BuildAnswer()) return BuildAnswer()(*this);
  return 1;
}

int CLegendDlg::DoModal() {
  return Run(*this, u"legend", kStandInClosed);
}

int CLegendDlg::GetChosenPoint(jGeoPoint& out) const {
  if (m_chosen.latitude == 0.0 && m_chosen.longitude == 0.0) return 0;
  out = m_chosen;
  return 1;
}

std::function<int(CLegendDlg&)>& CLegendDlg::BuildAnswer() {
  static std::function<int(CLegendDlg&)> answer;
  return answer;
}

void ShowRoutePointsDialog(int) { ++RoutePointsDialogRuns(); }
int& RoutePointsDialogRuns() {
  static int runs = 0;
  return runs;
}

void ApplyMenuPalette(bool night) { AppliedMenuPalettes().push_back(night); }
std::vector<bool>& AppliedMenuPalettes() {
  static std::vector<bool> applied;
  return applied;
}

}  // namespace screens
