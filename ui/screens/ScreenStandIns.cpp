/*
 * The address search runs through the shared run record, with its start screen as the name.
 * SetResult lets an answer fill what GetResult later copies out, and GetResult returns the action.
 */
#include "ui/screens/ScreenStandIns.h"

namespace screens {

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

}  // namespace screens
