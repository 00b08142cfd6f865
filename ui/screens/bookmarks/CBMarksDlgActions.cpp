// CBMarksDlg: the action menu's items, renaming, delete, copy into the bookmarks and show.
#include <string>

#include "engine/core/jContext.h"
#include "engine/core/points/jPointList.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/routes/RouteRows.h"
#include "ui/toolkit/menus/CAdvancedMenu.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/search/ContentIndexHook.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace screens {

namespace {

// OK and Cancel with the exclamation icon.
constexpr uint32_t kAskFlags = 49;
constexpr int kAnswerOk = 1;

// The question with the name in place of its "%s".
std::u16string Question(std::u16string format, std::u16string_view name) {
  // Only the first "%s" is replaced, and a format without one is returned unchanged. For example,
  // "Delete %s?" with "Home" gives "Delete Home?".
  const size_t at = format.find(u"%s");
  if (at != std::u16string::npos) format.replace(at, 2, name);
  return format;
}

// The map pass draws the point lists and the marks under LockMapData: hold it around a change,
// never across a view change or a question.
class MapDataLock {
 public:
  // Holds the map data lock from construction to destruction, passing 1 to lock and 0 to unlock.
  // With no map context it does nothing. Copying is deleted, so each lock has exactly one unlock.
  MapDataLock() : m_context(shellbase::GetMapContext()) {
    if (m_context != nullptr) m_context->LockMapData(1);
  }
  ~MapDataLock() {
    if (m_context != nullptr) m_context->LockMapData(0);
  }
  MapDataLock(const MapDataLock&) = delete;
  MapDataLock& operator=(const MapDataLock&) = delete;

 private:
  jContext* m_context;
};

}  // namespace

// "Button1" and "Button2" work without a selection. Every other name needs a selected point and
// does nothing without one. "Button1" ends the dialog with the back code in action-first mode, and
// otherwise returns to the list.
void CBMarksDlg::RunAction(std::u16string_view name) {
  const auto is = [&](std::u16string_view item) { return platform::EqualsNoCase(name, item); };
  if (is(u"Button1")) {
    if (actionFirst != 0) {
      EndDialog(kBMarksBack);
      return;
    }
    SetActiveState(kBMarksStateList);
    toolkit::SetInputMode(toolkit::kPaintFull);
    return;
  }
  if (is(u"Button2")) {
    EndDialog(kBMarksClosed);
    return;
  }
  jPointNode* node = GetSelectedBookmark();
  if (node == nullptr) return;
  if (is(u"start")) {
    StoreAndEnd(*node, kBMarksStart);
  } else if (is(u"edit")) {
    StartRename();
  } else if (is(u"2bookmarks")) {
    CopyToBookmarks(*node);
  } else if (is(u"show")) {
    ShowPoint(node);
  } else if (is(u"finish")) {
    StoreAndEnd(*node, kBMarksFinish);
  } else if (is(u"point")) {
    StoreAndEnd(*node, kBMarksPoint);
  } else if (is(u"delete")) {
    DeletePoint(node);
  }
}

void CBMarksDlg::StoreAndEnd(const jPointNode& node, int code) {
  chosenPosition = node.Position();
  EndDialog(code);
}

// Does nothing when no entry is selected. Otherwise it switches to the keyboard, prefilled with
// the editable form of the shown name.
void CBMarksDlg::StartRename() {
  const jPointNode* node = GetSelectedBookmark();
  if (node == nullptr) return;
  SetActiveState(kBMarksStateRename);
  toolkit::SetInputMode(toolkit::kPaintFull);
  m_renameKeyboard.SetText(EditableName(ShownPointName(node)));
}

// Results other than Done or "Button1" return at once, leaving the keyboard active. "Button1"
// leaves the node null, so it only returns to the list. A Done with an unchanged name also changes
// nothing.
void CBMarksDlg::FinishRename() {
  const std::u16string command = m_renameKeyboard.GetResult();
  const bool done = platform::EqualsNoCase(command, toolkit::kButtonDone);
  if (!done && !platform::EqualsNoCase(command, u"Button1")) return;
  jPointNode* node = done ? GetSelectedBookmark() : nullptr;
  const std::u16string typed = m_renameKeyboard.GetText();
  if (node != nullptr && typed != node->Name()) {
    // The index's entry of this point goes, whatever other point shares its old name.
    GetContentEnumerator().RemoveItemsOf(node);
    {
      MapDataLock lock;
      node->SetName(typed);
    }
    // The position counts the nodes before this one in the active list; the third node gives 2. If
    // the walk reaches the end without finding the node, the position is the list's length.
    int32_t position = 0;
    for (const jPointNode* walk = shellbase::GetActiveBookmarkList(); walk != nullptr && walk != node;
         walk = walk->next) {
      ++position;
    }
    toolkit::ContentAddItem(m_group, ShownPointName(node),
                            reinterpret_cast<void*>(static_cast<intptr_t>(position)), node);
    changed = 1;
    // CollectPoints runs before FillList because the menu rewrite reads m_points. SetItems then
    // re-attaches the refilled entries, and the renamed entry is selected.
    CollectPoints();
    FillList();
    m_list.SetItems(&m_entries, m_listGroup, nullptr);
    SelectEntryByText(typed);
  }
  SetActiveState(kBMarksStateList);
  toolkit::SetInputMode(toolkit::kPaintFull);
}

// Selects the first entry whose text equals the listed form of the given text, ignoring case, and
// scrolls it to the top row. With no match, or no group, the selection is cleared.
void CBMarksDlg::SelectEntryByText(std::u16string_view text) {
  const toolkit::SearchGroup* group = m_entries.GetGroup(m_listGroup, false);
  if (group != nullptr) {
    for (size_t position = 0; position < group->size(); ++position) {
      const toolkit::SearchItem* item = m_entries.GetItem((*group)[position]);
      if (item == nullptr || !platform::EqualsNoCase(item->Text(), ListedName(text))) continue;
      m_list.SetSelection((*group)[position], static_cast<int32_t>(position));
      m_list.SetTopRow(static_cast<int32_t>(position));
      return;
    }
  }
  m_list.SetSelection(-1, -1);
}

// Asks first, and nothing happens unless the answer is OK. A negative result from Remove leaves
// everything as it was. After a removal the screen drops its points, entries and selection, and
// ends with the closed code.
void CBMarksDlg::DeletePoint(jPointNode* node) {
  if (shellbase::ShowMessageBox(Question(shellbase::GetDeleteConfirmFormat(), ShownPointName(node)),
                                kAskFlags) != kAnswerOk) {
    return;
  }
  if (m_listHead == nullptr) return;
  // next is read before Remove, because the node is gone afterwards.
  jPointNode* const next = node->next;
  int removed = -1;
  {
    MapDataLock lock;
    removed = m_listHead->Remove(node);
  }
  if (removed < 0) return;
  // Nothing may reach the freed node: not the index (its pointer is only compared), not the
  // address index's walk of the shown list, not this screen's entries or selection.
  GetContentEnumerator().RemoveItemsOf(node);
  // When the deleted node was the first shown, its successor becomes the start. With a null
  // successor, the active list falls back to the list's head.
  if (m_firstNode == node) m_firstNode = next;
  shellbase::SetActiveBookmarkList(m_firstNode != nullptr ? m_firstNode : m_listHead->Head());
  m_points.clear();
  m_entries.Clear();
  m_list.SetItems(&m_entries, m_listGroup, nullptr);
  m_list.SetSelection(-1, -1);
  changed = 1;
  EndDialog(kBMarksClosed);
}

void CBMarksDlg::CopyToBookmarks(const jPointNode& node) {
  if (shellbase::ShowMessageBox(Question(shellbase::GetAddBookmarkFormat(), ShownPointName(&node)),
                                kAskFlags) != kAnswerOk) {
    return;
  }
  jPointList* bookmarks = shellbase::GetBookmarkList();
  if (bookmarks == nullptr) return;
  // The lock covers both the push and the naming. A source node without a name gives a copy with
  // none.
  MapDataLock lock;
  jPointNode* copy = bookmarks->Push(node.latitude, node.longitude);
  if (copy != nullptr && node.name != nullptr) copy->SetName(node.Name());
}

// The marks are cleared and the node flagged under the lock. The view is centred after the lock is
// released, and the map is invalidated only when centring reports a move. chosenPosition is stored
// on both end codes.
void CBMarksDlg::ShowPoint(jPointNode* node) {
  jContext* context = shellbase::GetMapContext();
  {
    MapDataLock lock;
    if (context != nullptr) context->ClearMarks();
    node->flag = 1;
  }
  if (context != nullptr && context->CenterOnMapPoint(node->latitude, node->longitude)) {
    shellbase::InvalidateMap(true);
  }
  chosenPosition = node->Position();
  EndDialog(m_isBookmarks ? kBMarksClosed : kBMarksShow);
}

}  // namespace screens
