/*
 * Fills and runs the route legend list. CRouteLegend::Build calls AddRow for each row, and AddRow
 * lists it with its row number as the item value, so the "show" handler can map a selection back
 * through RowPoint. m_chosen holds the pick, and (0,0) means none. In automatic mode OnInitDialog
 * starts one timer, and OnTimer pages down until the last page is shown, then closes. A press or
 * an arrow key stops the timers through StopTimers.
 */
#include "ui/screens/CLegendDlg.h"

#include "platform/fw/Messages.h"
#include "ui/screens/LanguagePack.h"
#include "ui/screens/address/ListedName.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace screens {
namespace {

// PreTranslateMessage treats every key code from kKeyLeft through kKeyDown as an arrow key.
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyDown = 0x28;
constexpr int32_t kInputModeAutoPage = 1;

struct RowLook {
  int32_t kind;
  const char16_t* icon;
  const char16_t* title;
};

// Each legend kind with its icon and the language key of its title; a kind missing here is never
// listed.
constexpr RowLook kRowLooks[] = {
    {kLegendStart, u"Leg_Start", u"@start"},
    {kLegendFinish, u"Leg_Finish", u"@finish"},
    {kLegendGoOn, u"Leg_Road", u"@go_on"},
    {kLegendMerge, u"Leg_Merge", u"@merge_onto"},
    {kLegendRight, u"Leg_Right", u"@turn_right_onto"},
    {kLegendLeft, u"Leg_Left", u"@turn_left_onto"},
    {kLegendUturn, u"Leg_Uturn", u"@uturn_onto"},
    {kLegendRoutePoint, u"Leg_Point", u"@rpoint"},
    {kLegendTail, u"Leg_Road", u"@go_on_tail"},
};

const RowLook* LookOf(int32_t kind) {
  for (const RowLook& look : kRowLooks) {
    if (look.kind == kind) return &look;
  }
  return nullptr;
}

}  // namespace

CLegendDlg::CLegendDlg(platform::fw::Window* parent) : CListBaseDlg(u"legend", parent) {
  ShowRowsWhole();
  AddButtonHandler(u"show", [this](toolkit::CADMBaseDialog&) {
    const toolkit::SearchItem item = ListControl().GetSelectedItem();
    // A selection without a key counts as no row, and an out-of-range index leaves the zero point,
    // which GetChosenPoint reads as no choice.
    const int32_t index = item.Key() != nullptr ? item.Value() : -1;
    m_chosen = index >= 0 && static_cast<size_t>(index) < RowCount() ? RowPoint(index)
                                                                       : jGeoPoint{};
    EndDialog(platform::fw::kIdOk);
  });
  AddButtonHandler(u"StdButtonClose", [this](toolkit::CADMBaseDialog&) { Close(); });
}

int CLegendDlg::Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish) {
  // Old items go first, so a rebuild replaces the list instead of appending; the list is refreshed
  // only when the base build returns 1.
  ClearListItems();
  const int result = CRouteLegend::Build(route, start, finish);
  if (result == 1) RefreshList();
  return result;
}

void CLegendDlg::AddRow(int32_t row, const std::u16string& text, int32_t kind, double distanceKm,
                        const jGeoPoint* point, double timeH) {
  if (automatic) {
    if (firstRowAhead == -1) return;
    // Rows are renumbered from the first row ahead: with firstRowAhead 3, row 5 becomes 1.
    row = row - firstRowAhead - 1;
  }
  const RowLook* look = LookOf(kind);
  // Returning here keeps the row out of the base legend as well as the list.
  if (!HasLanguagePack() || look == nullptr) return;
  CRouteLegend::AddRow(row, text, kind, distanceKm, point, timeH);
  toolkit::CLangManager& lang = *toolkit::CLangManager::Instance();
  std::u16string title = lang.GetText(look->title);
  // A tail row gets its distance after the title, or no title when the distance is negative; other
  // rows except start and finish get "(distance) " in front.
  if (kind == kLegendTail) {
    title = distanceKm < 0.0 ? std::u16string() : title + u" (" + FormatDistance(distanceKm) + u")";
  } else if (kind != kLegendStart && kind != kLegendFinish && distanceKm >= 0.0) {
    std::u16string distance(u"(");
    distance.append(FormatDistance(distanceKm)).append(u") ");
    title.insert(0, distance);
  }
  AddListItem(row, ListedName(text, codePage), title, look->icon);
}

int CLegendDlg::GetChosenPoint(jGeoPoint* out) const {
  // The zero point marks no choice, so a chosen point at exactly 0,0 also reads as none.
  if (m_chosen.latitude == 0.0 && m_chosen.longitude == 0.0) return 0;
  *out = m_chosen;
  return 1;
}

bool CLegendDlg::OnInitDialog() {
  if (!CListBaseDlg::OnInitDialog()) return false;
  if (firstRowAhead != -1) {
    const int32_t row = automatic ? 0 : firstRowAhead;
    ListControl().SetSelection(row, row);
  }
  if (automatic) {
    // Only one timer starts: paging when the rows overflow a page, closing otherwise.
    SetTimer(ListControl().NeedsScroll() ? kLegendPageTimerId : kLegendCloseTimerId,
             kLegendFirstPeriodMs);
    m_timersRunning = true;
  }
  return true;
}

void CLegendDlg::Close() {
  m_chosen = {};
  EndDialog(platform::fw::kIdOk);
}

void CLegendDlg::StopTimers() {
  if (!automatic || !m_timersRunning) return;
  KillTimer(kLegendPageTimerId);
  KillTimer(kLegendCloseTimerId);
  m_timersRunning = false;
}

void CLegendDlg::OnTimer(uint32_t id) {
  if (!automatic || (id != kLegendPageTimerId && id != kLegendCloseTimerId)) {
    CListBaseDlg::OnTimer(id);
    return;
  }
  toolkit::CVirtKeyboard& list = ListControl();
  // Example: top row 0, 5 rows per page, 12 results: 5 < 12, so it pages; at top row 10, 15 is not
  // below 12 and the screen closes. The close timer always closes.
  const bool rowsBelow = id == kLegendPageTimerId &&
                         static_cast<size_t>(list.GetTopRow() + list.GetRowsPerPage()) <
                             list.Results().size();
  if (!rowsBelow) {
    KillTimer(id);
    m_timersRunning = false;
    Close();
    return;
  }
  // After the first wait, each page waits the shorter page period.
  SetTimer(kLegendPageTimerId, kLegendPagePeriodMs);
  toolkit::SetInputMode(kInputModeAutoPage);
  list.PageDown();
  Repaint();
}

void CLegendDlg::OnPointerDown(int32_t x, int32_t y) {
  StopTimers();
  CListBaseDlg::OnPointerDown(x, y);
}

bool CLegendDlg::PreTranslateMessage(platform::fw::Message& message) {
  const uint32_t key = static_cast<uint32_t>(message.wParam);
  if (message.message == platform::fw::kWmKeyDown && key >= kKeyLeft && key <= kKeyDown) {
    StopTimers();
  }
  return CListBaseDlg::PreTranslateMessage(message);
}

}  // namespace screens
