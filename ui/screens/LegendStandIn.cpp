/*
 * Gives the route legend its build, modal run and chosen-point calls without a real screen. Build
 * records the optional ends and leaves the rows to BuildAnswer. DoModal goes through the shared
 * run record, and GetChosenPoint reports what an answer chose.
 */
#include "ui/screens/LegendStandIn.h"

namespace screens {

int CRouteLegend::Build(jRouter* route, const jGeoPoint*, const jGeoPoint*) {
  m_rows = 0;
  return route != nullptr ? 1 : 0;
}

CLegendDlg::CLegendDlg(platform::fw::Window*) {}

int CLegendDlg::Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish) {
  if (CRouteLegend::Build(route, start, finish) != 1) return 0;
  m_hasStart = start != nullptr;
  m_hasFinish = finish != nullptr;
  if (start != nullptr) m_start = *start;
  if (finish != nullptr) m_finish = *finish;
  // BuildAnswer is one function-local static shared by every dialog, and what it returns becomes
  // Build's result; with none installed Build gives 1 with no rows.
  if (BuildAnswer()) return BuildAnswer()(*this);
  return 1;
}

int CLegendDlg::DoModal() {
  return Run(*this, u"legend", kStandInClosed);
}

int CLegendDlg::GetChosenPoint(jGeoPoint& out) const {
  // Only a point other than latitude and longitude both zero counts as chosen.
  if (m_chosen.latitude == 0.0 && m_chosen.longitude == 0.0) return 0;
  out = m_chosen;
  return 1;
}

std::function<int(CLegendDlg&)>& CLegendDlg::BuildAnswer() {
  static std::function<int(CLegendDlg&)> answer;
  return answer;
}

}  // namespace screens
