// CBMarksDlg: construction, the point order, filling the list through a private address index,
// the "GeneratedBookmarks" menu, initialisation and layout.
#include "ui/screens/bookmarks/CBMarksDlg.h"

#include <algorithm>
#include <string>

#include "engine/core/points/jPointList.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/ListedName.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"
#include "ui/toolkit/search/WordList.h"

namespace screens {

// The initialisers read earlier members: m_listGroup falls back to m_group, so m_group must stay
// declared before m_listGroup. A menu name of "finishbm" (any case) gives the recent destinations'
// title as the list group. Any other name uses the bookmark category. Any non-zero t9 is stored as
// 1.
CBMarksDlg::CBMarksDlg(jPointList* listHead, uint8_t t9, std::u16string_view menuName,
                       std::u16string_view actionMenuName, platform::fw::Window* parent,
                       jPointNode* firstNode)
    : CADMBaseDialog(parent),
      m_t9(t9 != 0 ? 1 : 0),
      m_listHead(listHead),
      m_firstNode(firstNode),
      m_menuName(menuName),
      m_actionMenuName(actionMenuName),
      m_isBookmarks(platform::EqualsNoCase(menuName, kBookmarksMenu)),
      m_group(GetBookmarksCategoryName()),
      m_listGroup(platform::EqualsNoCase(menuName, kRecentMenu)
                      ? shellbase::UiText(u"@recent_category")
                      : m_group) {
  // The active bookmark list starts where the shown points start: the given node, or else the
  // list's head. CollectPoints uses the same fallback.
  jPointNode* first = m_firstNode;
  if (first == nullptr && m_listHead != nullptr) first = m_listHead->Head();
  shellbase::SetActiveBookmarkList(first);
  shellbase::SetBookmarksDlgFlag(m_isBookmarks ? 1 : 0);
  CollectPoints();
}

CBMarksDlg::~CBMarksDlg() {
  // The base's targets point at members that go first.
  ResetMenus();
}

// Rebuilds m_points by following next from the start node to the end of the list. Only the
// bookmarks list is then sorted by shown name. For example, "b", "a", "a2" become "a", "a2", "b",
// and names that compare equal keep their list order.
void CBMarksDlg::CollectPoints() {
  m_points.clear();
  jPointNode* node = m_firstNode;
  if (node == nullptr && m_listHead != nullptr) node = m_listHead->Head();
  for (; node != nullptr; node = node->next) m_points.push_back(node);
  if (m_isBookmarks) {
    // Stable, as the address index sorts, so that entries and points keep one order.
    std::stable_sort(m_points.begin(), m_points.end(), [](const jPointNode* a, const jPointNode* b) {
      return shellbase::CompareText(ShownPointName(a), ShownPointName(b)) < 0;
    });
  }
}

// Called by CContentEnumerator::Enumerate once per found entry, with owner set to this dialog.
// Each call appends one item numbered by the current item count, so after a Clear the items are 0,
// 1, 2 in enumeration order. The group's vector records those numbers in the same order. It always
// returns 1.
int CBMarksDlg::AddEntry(std::u16string_view /*category*/, std::u16string_view text, int32_t index,
                         void* data, void* owner, bool /*byReference*/) {
  auto* self = static_cast<CBMarksDlg*>(owner);
  toolkit::CSearchEngine& entries = self->m_entries;
  // The index enumerates the bookmark category; the entries go to the list's own group.
  const std::u16string& listGroup = self->m_listGroup;
  // Groups().find is dereferenced below without a check, so the group must already exist; the
  // earlier GetGroup call in FillList and this one ensure that.
  toolkit::SearchGroup& group = *entries.GetGroup(listGroup, true);
  // The key points at the engine's own copy of the group name.
  const char16_t* key = entries.Groups().find(listGroup)->first.c_str();
  // Names read as the map writes them in the interface language.
  const std::u16string shown = ListedName(text);
  const int32_t number = entries.GetItemCount();
  entries.SetItem(number, toolkit::SearchItem(key, shown.c_str(), index, data, false));
  group.push_back(number);
  const toolkit::CWordList empty;
  // Each entry starts with empty word lists of both kinds. FillList's BuildWordIndex fills the
  // index afterwards, for the whole group.
  entries.SetWords(toolkit::WordKind::kPlain, number, empty);
  entries.SetWords(toolkit::WordKind::kT9, number, empty);
  return 1;
}

// Empties the engine and enumerates the bookmark category into the list group. It then indexes the
// group's words and rewrites the generated menu. The private enumerator is destroyed at the end of
// its block, before indexing starts.
void CBMarksDlg::FillList() {
  m_entries.Clear();
  m_entries.GetGroup(m_listGroup, true);
  {
    // A private index: the global one keeps its own bookmark group.
    CContentEnumerator index;
    index.Enumerate(m_group, 0, &CBMarksDlg::AddEntry, this);
  }
  // The group exists because of the GetGroup call at the top, so the unchecked dereference holds
  // even when the enumeration found nothing.
  m_entries.BuildWordIndex(*m_entries.GetGroup(m_listGroup, false));
  // The menu is written from m_points, so CollectPoints must run before FillList. The constructor
  // and FinishRename both keep that order.
  RewriteGeneratedMenu();
}

// Replaces the children of the GeneratedBookmarks menu's items node with one item per point. Each
// item carries the shown name and a BookmarkID equal to the point's index in m_points, so the
// third point gets "2". The first failed add or attribute write stops the loop and keeps the items
// written so far. PushCursor and PopCursor bracket every path once the node is found.
void CBMarksDlg::RewriteGeneratedMenu() {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  toolkit::CTinyXMLDocument* doc =
      lang != nullptr ? lang->FindNode(u"menu", kGeneratedBookmarksMenu) : nullptr;
  if (doc == nullptr) return;
  doc->PushCursor();
  if (doc->SelectNode(std::u16string(u"\\\\menu:name=") + kGeneratedBookmarksMenu + u"\\items", 0) ==
          toolkit::S_OK &&
      doc->RemoveChildren() == toolkit::S_OK) {
    // m_preselect is reset only when the node was found and cleared. Otherwise the earlier value
    // stays.
    m_preselect = -1;
    for (size_t i = 0; i < m_points.size(); ++i) {
      if (doc->AddChild(u"item", true) != toolkit::S_OK) break;
      const bool written =
          doc->SetAttribute(u"name", ShownPointName(m_points[i])) == toolkit::S_OK &&
          doc->SetAttribute(u"BookmarkID", platform::Utf8ToUtf16(std::to_string(i))) ==
              toolkit::S_OK;
      // GoParent runs before the failure check, so the cursor is back on the items node even when
      // the loop breaks here.
      doc->GoParent();
      if (!written) break;
      // The preselection is the point's index in m_points. It matches the entry number because the
      // entries and the points keep one order.
      if (m_points[i] == renameNode) m_preselect = static_cast<int32_t>(i);
    }
  }
  doc->PopCursor();
}

// State 0, or any unknown state, has no menu. Painting and the stylus therefore do nothing before
// initialisation.
toolkit::CSkinMenuTarget* CBMarksDlg::StateMenu() {
  switch (m_state) {
    case kBMarksStateRename:
      return &m_renameKeyboard;
    case kBMarksStateList:
      return &m_list;
    case kBMarksStateAction:
      return &m_actionMenu;
    default:
      return nullptr;
  }
}

void CBMarksDlg::SetActiveState(int32_t state) {
  m_state = state;
  toolkit::CSkinMenuTarget* menu = StateMenu();
  // Only the list uses list mode. The rename keyboard and the action menu both get keyboard mode.
  const int32_t mode = state == kBMarksStateList ? toolkit::kListMenuMode : toolkit::kKeyboardMenuMode;
  SetActiveMenu(menu, mode);
  m_listHasFocus = state == kBMarksStateList ? 1 : 0;
  if (toolkit::IsKeyNavigation() && menu != nullptr) menu->FocusFirstItem();
}

// The order matters: FillList fills the entries before m_list.SetItems points at them.
// m_initialised is set before LayoutMenus, which returns early while it is 0.
bool CBMarksDlg::OnInitDialog() {
  CADMBaseDialog::OnInitDialog();
  FillList();

  const std::u16string keyboard = toolkit::InterfaceKeyboardName();
  const std::u16string controls = toolkit::FullKeyboardControls();
  toolkit::CSkinImageStore* store = toolkit::CSkinImageStore::Instance();
  m_renameKeyboard.SetImageStore(store);
  m_renameKeyboard.Load(keyboard.c_str(), false);
  m_renameKeyboard.SetControlButtonsRef(controls);

  m_list.SetImageStore(store);
  // The bookmarks list uses the interface keyboard skin and its controls. Every other list loads
  // the bmfavctrl menu.
  if (m_isBookmarks) {
    m_list.Load(keyboard.c_str(), false);
    m_list.SetControlButtonsRef(controls);
  } else {
    m_list.Load(kPointListControlsMenu, false);
  }
  m_list.SetItems(&m_entries, m_listGroup, nullptr);
  m_list.SetT9Mode(m_t9 != 0);
  m_list.SetCollapsible(true);

  m_actionMenu.SetImageStore(store);
  m_actionMenu.Load(m_actionMenuName.c_str(), false);

  m_initialised = 1;
  toolkit::SetInputMode(toolkit::kPaintFull);
  ApplyFullScreen(true);
  SetActiveState(actionFirst != 0 ? kBMarksStateAction : kBMarksStateList);
  toolkit::SetDialogRect(ClientRect());
  const platform::gdi::Rect client = ClientRect();
  LayoutMenus(client.Width(), client.bottom - client.top);
  return true;
}

// Only checks that the given size is non-zero. All three menus are built on the full screen size.
// The preselection is applied before StartRename, because StartRename renames the selected entry.
void CBMarksDlg::LayoutMenus(int32_t widthPx, int32_t heightPx, int32_t /*left*/) {
  if (m_initialised == 0 || widthPx == 0 || heightPx == 0) return;
  const int32_t width = shellbase::GetScreenWidth();
  const int32_t height = shellbase::GetScreenHeight();
  const platform::gdi::Rect screen{0, 0, width, height};
  SetMenuRect(screen);
  m_renameKeyboard.Build(screen, 0);
  m_list.Build(screen, m_isBookmarks ? 0 : toolkit::kBuildEmpty);
  m_actionMenu.Build(screen, 0);
  if (m_preselect != -1) m_list.SetSelection(m_preselect, m_preselect);
  if (renameNode != nullptr && m_isBookmarks) {
    StartRename();
    // Cleared so that a later layout, after a size change, does not start the rename again.
    renameNode = nullptr;
  }
  // The active menu again: a build may have moved its items.
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  SetActiveMenu(active, ActiveMenuMode());
  if (toolkit::IsKeyNavigation() && active != nullptr) active->FocusFirstItem();
}

// The item key is compared with m_listGroup by content, not by pointer. The item's data, which
// AddEntry stored as it came from the enumerator, is returned as the point.
jPointNode* CBMarksDlg::GetSelectedBookmark() const {
  const toolkit::SearchItem item = m_list.GetSelectedItem();
  if (item.Key() == nullptr || m_listGroup != item.Key()) return nullptr;
  return static_cast<jPointNode*>(item.UserData());
}

}  // namespace screens
