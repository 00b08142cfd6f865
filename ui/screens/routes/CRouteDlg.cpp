/*
 * Lists the saved route groups and lets the user rename, delete, show or open one. Each row's key
 * comes from GroupKey. Edits run under the map data lock, and Fill then rebuilds the rows from
 * *listHead. OpenPoints runs a CRPointsDlg on the selected group and turns its end code into this
 * dialog's own: 1 with a chosen point becomes kRoutesShowPoint, 2 becomes kRoutesUseGroup, and any
 * other code refills the list and keeps this dialog open.
 */
#include "ui/screens/routes/CRouteDlg.h"

#include <cstdio>

#include "engine/draw/route/jRouteList.h"
#include "ui/screens/routes/CRPointsDlg.h"
#include "ui/screens/LanguagePack.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/routes/RouteRows.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/PluralForms.h"

namespace screens {
namespace {

std::u16string GroupKey(int32_t position, int32_t count) {
  char text[32];
  // Example: the third group with 5 points gives "3. (5 ", followed by the counted word and ")".
  // The buffer holds two ints and the punctuation.
  std::snprintf(text, sizeof text, "%d. (%d ", position + 1, count);
  std::u16string key;
  for (const char* c = text; *c != 0; ++c) key.push_back(static_cast<char16_t>(*c));
  return key + toolkit::CountedWord(u"point", count) + u")";
}

}  // namespace

CRouteDlg::CRouteDlg(platform::fw::Window* parent) : CListBaseDlg(u"routes_DB", parent) {
  ShowRowsWhole();
  AddButtonHandler(u"StdButtonClose",
                   [this](toolkit::CADMBaseDialog&) { EndDialog(platform::fw::kIdOk); });
  AddButtonHandler(u"delete", [this](toolkit::CADMBaseDialog&) { DeleteSelected(); });
  AddButtonHandler(u"show", [this](toolkit::CADMBaseDialog&) { OnOK(); });
  AddButtonHandler(u"edit", [this](toolkit::CADMBaseDialog&) {
    if (jRouteList* group = SelectedGroup()) {
      ShowKeyboard(EditableName(jRouteList::GetName(group)));
      Repaint();
    }
  });
  AddButtonHandler(u"StdButtonNext", [this](toolkit::CADMBaseDialog&) { OpenPoints(); });
}

void CRouteDlg::Fill() {
  ClearListItems();
  if (!HasLanguagePack() || listHead == nullptr) return;
  int32_t position = 0;
  for (jRouteList* group = *listHead; group != nullptr; group = group->next, ++position) {
    AddListItem(position, ListedName(jRouteList::GetName(group), codePage),
                GroupKey(position, group->points.Count()), u"");
  }
  RefreshList();
}

jRouteList* CRouteDlg::SelectedGroup() const {
  return listHead != nullptr
             ? NodeAtSelection(const_cast<CRouteDlg*>(this)->ListControl(), *listHead)
             : nullptr;
}

void CRouteDlg::OnOK() {
  chosenGroup = SelectedGroup();
  endCode = kRoutesShowGroup;
  EndDialog(platform::fw::kIdOk);
}

void CRouteDlg::DeleteSelected() {
  jRouteList* group = SelectedGroup();
  if (group == nullptr || !ConfirmDelete(jRouteList::GetName(group))) return;
  if (UnderMapDataLock(context, [&] { return RemoveRouteGroup(*listHead, group); }) < 0) return;
  Fill();
  changed = true;
  ShowList();
}

void CRouteDlg::OnTextEntered(std::u16string_view text) {
  jRouteList* group = SelectedGroup();
  if (group == nullptr) return;
  // The text is copied into an owned string so SetName gets a null-terminated pointer that lives
  // through the locked call. A string_view need not end in a terminator.
  const std::u16string name(text);
  UnderMapDataLock(context, [&] {
    jRouteList::SetName(group, name.c_str());
    return 0;
  });
  const int32_t selection = ListControl().GetSelection();
  Fill();
  changed = true;
  ListControl().SetSelection(-1, selection);
}

void CRouteDlg::OpenPoints() {
  jRouteList* group = SelectedGroup();
  if (group == nullptr) return;
  CRPointsDlg points(nullptr);
  points.context = context;
  points.codePage = codePage;
  points.points = &group->points;
  points.startFlag = group->withStart != 0;
  points.finishFlag = group->withFinish != 0;
  points.Fill();
  // Any result other than OK returns here, before points.changed is read. That happens even when
  // the group was edited on the points screen, and the rows are not refilled.
  if (points.DoModal() != platform::fw::kIdOk) return;
  if (points.changed) changed = true;
  if (points.endCode == 1 && points.chosenPoint != nullptr) {
    chosenPoint = points.chosenPoint;
    endCode = kRoutesShowPoint;
    EndDialog(platform::fw::kIdOk);
  } else if (points.endCode == 2) {
    chosenGroup = group;
    endCode = kRoutesUseGroup;
    EndDialog(platform::fw::kIdOk);
  } else {
    // Points may have been renamed, removed or reordered, so the rows are rebuilt to show the new
    // point counts.
    Fill();
    ShowList();
  }
}

}  // namespace screens
