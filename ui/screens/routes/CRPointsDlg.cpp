/*
 * Lists the points of one group as rows and edits that list in place. Fill rebuilds every row from
 * the list head. The button handlers and OnTextEntered find the point at the selected row through
 * SelectedPoint, change the list under the map data lock, then refill and set changed. The caller
 * reads endCode and chosenPoint after the dialog closes.
 */
#include "ui/screens/routes/CRPointsDlg.h"

#include <string>
#include <utility>

#include "engine/core/points/jPointList.h"
#include "ui/screens/LanguagePack.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/routes/RouteRows.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace {

// Exchanges what two nodes hold, their links staying: the list order of the two is swapped.
void SwapNodes(jPointNode& a, jPointNode& b) {
  // The next pointers are saved first because std::swap exchanges whole nodes, links included,
  // which would break the chain. Restoring them keeps the list shape while the contents trade
  // places.
  jPointNode* nextA = a.next;
  jPointNode* nextB = b.next;
  std::swap(a, b);
  a.next = nextA;
  b.next = nextB;
}

}  // namespace

PointRowLook PointRow(int32_t position, bool last, bool startFlag, bool finishFlag) {
  if (position == 0 && startFlag) return {u"@start", u"Leg_Start"};
  if (last && finishFlag) return {u"@finish", u"Leg_Finish"};
  // With the start flag set, the start takes position 0, so position 2 shows 2. Without the flag,
  // position 2 shows 3.
  const int32_t number = startFlag ? position : position + 1;
  std::u16string key;
  // The digits are ASCII, so widening each char gives the same text in UTF-16.
  for (const char c : std::to_string(number)) key.push_back(static_cast<char16_t>(c));
  return {key, u"Leg_Point"};
}

CRPointsDlg::CRPointsDlg(platform::fw::Window* parent) : CListBaseDlg(u"rpoints", parent) {
  ShowRowsWhole();
  AddButtonHandler(u"StdButtonClose", [this](toolkit::CADMBaseDialog&) {
    endCode = 3;
    EndDialog(platform::fw::kIdOk);
  });
  AddButtonHandler(u"delete", [this](toolkit::CADMBaseDialog&) { DeleteSelected(); });
  AddButtonHandler(u"show", [this](toolkit::CADMBaseDialog&) { OnOK(); });
  AddButtonHandler(u"edit", [this](toolkit::CADMBaseDialog&) {
    if (jPointNode* node = SelectedPoint()) {
      ShowKeyboard(EditableName(ShownPointName(node)));
      Repaint();
    }
  });
  AddButtonHandler(u"StdButtonNext", [this](toolkit::CADMBaseDialog&) {
    endCode = 2;
    EndDialog(platform::fw::kIdOk);
  });
  AddButtonHandler(u"BtnUp", [this](toolkit::CADMBaseDialog&) { MoveSelected(true); });
  AddButtonHandler(u"BtnDown", [this](toolkit::CADMBaseDialog&) { MoveSelected(false); });
}

void CRPointsDlg::Fill() {
  ClearListItems();
  if (!HasLanguagePack() || points == nullptr) return;
  toolkit::CLangManager& lang = *toolkit::CLangManager::Instance();
  int32_t position = 0;
  for (jPointNode* node = points->Head(); node != nullptr; node = node->next, ++position) {
    const PointRowLook look = PointRow(position, node->next == nullptr, startFlag, finishFlag);
    AddListItem(position, ListedName(ShownPointName(node), codePage),
                lang.GetText(look.key), look.icon);
  }
  RefreshList();
}

jPointNode* CRPointsDlg::SelectedPoint() const {
  return points != nullptr ? NodeAtSelection(const_cast<CRPointsDlg*>(this)->ListControl(),
                                             points->Head())
                           : nullptr;
}

void CRPointsDlg::OnOK() {
  chosenPoint = SelectedPoint();
  endCode = 1;
  EndDialog(platform::fw::kIdOk);
}

void CRPointsDlg::DeleteSelected() {
  jPointNode* node = SelectedPoint();
  if (node == nullptr) return;
  if (!ConfirmDelete(ShownPointName(node))) return;
  // A negative result from Remove leaves the rows and the changed flag as they were.
  if (UnderMapDataLock(context, [&] { return points->Remove(node); }) < 0) return;
  Fill();
  changed = true;
  ShowList();
}

void CRPointsDlg::OnTextEntered(std::u16string_view text) {
  jPointNode* node = SelectedPoint();
  if (node == nullptr) return;
  UnderMapDataLock(context, [&] { return node->SetName(text); });
  // The row index is read before Fill, which clears and rebuilds the rows, and is set again
  // afterwards.
  const int32_t selection = ListControl().GetSelection();
  Fill();
  changed = true;
  // ShowList, which follows, steps the selection forward from the first row again.
  ListControl().SetSelection(-1, selection);
}

void CRPointsDlg::MoveSelected(bool up) {
  jPointNode* node = SelectedPoint();
  if (node == nullptr) return;
  jPointNode* other = nullptr;
  if (up) {
    // Nodes link only forward, so the predecessor is found by a walk from the head. The head has
    // no predecessor, so moving the first row up does nothing.
    for (jPointNode* p = points->Head(); p != nullptr && p->next != nullptr; p = p->next) {
      if (p->next == node) other = p;
    }
  } else {
    other = node->next;
  }
  if (other == nullptr) return;
  UnderMapDataLock(context, [&] {
    SwapNodes(*node, *other);
    return 0;
  });
  // Example: moving row 3 up selects row 2, where the point now sits.
  const int32_t selection = ListControl().GetSelection() + (up ? -1 : 1);
  Fill();
  changed = true;
  ListControl().SetSelection(-1, selection);
  ShowList();
}

}  // namespace screens
