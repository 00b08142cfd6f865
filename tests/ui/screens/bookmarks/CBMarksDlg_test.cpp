// The bookmarks screen on the default skin pack at 240 x 320, run through the headless dialog
// runner over a GPS context whose point lists it shows. Taps go to where an identical screen
// laid its items out (the layout depends only on the skin and the screen size). A test screen
// stands in for typing: F12 puts its text into the rename keyboard, F11 into the list's filter.
#include "ui/screens/bookmarks/CBMarksDlg.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/points/jPointList.h"
#include "platform/fw/VirtualKeys.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "host/ShellHost.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/skin/KeyboardSkinPack.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace screens {
namespace {

using testsupport::TapStep;
using Point = platform::gdi::Point;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
// Key codes that TestBMarks::OnKeyDown catches before the screen sees them. Scripts send them with
// Key(), so a test can fill a control's text in one step instead of tapping each letter.
constexpr uint32_t kKeyTyped = platform::fw::kVkF12;
constexpr uint32_t kKeyFilter = platform::fw::kVkF12 - 1;
constexpr uint32_t kKeyOk = platform::fw::kVkF12 - 2;  // the framework's OK

// Shell host installed in SetUp. It serves the fixture's context, records each message box's text
// and flags, and answers every one with `answer`. The delete tests use 1 to confirm and 2 to
// cancel. It also counts map invalidations.
class BMarksHost final : public shellbase::ShellHost {
 public:
  // Keeps the context without owning it. The fixture declares the context before the host, so the
  // context is built first and destroyed last.
  explicit BMarksHost(jGPSContext* context) : m_context(context) {}
  jGPSContext* GetContext() override { return m_context; }
  // Each question is appended, so tests read questions.back() for the latest one. The screen
  // receives `answer` unchanged.
  int ShowMessage(std::u16string_view text, uint32_t flags) override {
    questions.emplace_back(text);
    lastFlags = flags;
    return answer;
  }
  // Only counts calls. The show test takes the count before running the screen and expects it to
  // have grown afterwards.
  void InvalidateMap(bool) override { ++invalidations; }

  // A fixture member, so a value set in one block of a test still holds for the next dialog in
  // that test. DeletingTheLastPoint sets it again for that reason.
  int answer = 1;
  std::vector<std::u16string> questions;
  uint32_t lastFlags = 0;
  int invalidations = 0;

 private:
  jGPSContext* m_context;
};

// Screen under test. Three key codes are intercepted, and every other key goes to
// CBMarksDlg::OnKeyDown, so arrows and Enter behave as on the real screen.
class TestBMarks : public CBMarksDlg {
 public:
  using CBMarksDlg::CBMarksDlg;
  void OnKeyDown(uint32_t key, uint32_t flags) override {
    if (key == kKeyTyped) {
      // Repaint follows SetText so the keyboard is redrawn with the injected text before the next
      // script step.
      RenameKeyboard().SetText(typed);
      Repaint();
    } else if (key == kKeyFilter) {
      ListControl().SetText(filter);
      Repaint();
    } else if (key == kKeyOk) {
      // Calls OnOK directly, the same path the framework's OK takes. OkOnTheListActsAsDone depends
      // on this.
      OnOK();
    } else {
      CBMarksDlg::OnKeyDown(key, flags);
    }
  }
  std::u16string typed;
  std::u16string filter;
};

// One line of the runner's script. For example, Key(kKeyTyped) is "key " followed by the F12 code
// and a newline.
std::string Key(uint32_t key) { return "key " + std::to_string(key) + "\n"; }

// Integer midpoint of the item's rectangle. For example, left 10 and right 31 give x 20, which is
// still inside the item, so a tap there hits it.
Point Centre(const toolkit::SkinItem& item) {
  const platform::gdi::Rect& r = item.Rect();
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Item centres of the three menus, by name.
struct ScreenLayout {
  // Keyed by the skin's item names, such as "Button_Done", "show" or "delete". A test reading a
  // name with at() fails with an exception if the skin lacks that item.
  std::map<std::u16string, Point> list;
  std::map<std::u16string, Point> action;
  std::map<std::u16string, Point> rename;
  // The centre of the list's first row.
  Point firstRow;
};

// Walks from the head along next. An unnamed node yields "<null>", so a missing name is visible in
// comparisons and Name() is never called on it.
std::vector<std::u16string> Names(const jPointList& list) {
  std::vector<std::u16string> names;
  for (const jPointNode* node = list.Head(); node != nullptr; node = node->next) {
    names.emplace_back(node->name != nullptr ? node->Name() : u"<null>");
  }
  return names;
}

// Texts of the list group's entries in the search engine, in the group's own order, which is the
// order they are shown. Returns an empty vector when the group does not exist.
std::vector<std::u16string> EntryTexts(const CBMarksDlg& dialog) {
  std::vector<std::u16string> texts;
  const toolkit::SearchGroup* group =
      const_cast<toolkit::CSearchEngine&>(dialog.Entries()).GetGroup(dialog.ListGroup(), false);
  if (group == nullptr) return texts;
  for (const int32_t number : *group) texts.emplace_back(dialog.Entries().GetItem(number)->Text());
  return texts;
}

// Fills a list so that its head is names.front().
void Fill(jPointList& list, const std::vector<const char16_t*>& names) {
  // Pushes from the last name to the first, so the first name ends at the head. The test `i-- > 0`
  // checks before it decrements: three names give i = 2, 1, 0 and then stop without wrapping. Node
  // i gets coordinates 50 + i and 30 + i degrees, so every node has its own position. A null name
  // leaves the node unnamed.
  for (size_t i = names.size(); i-- > 0;) {
    jPointNode* node = list.Push((50.0 + static_cast<double>(i)) * kRadiansPerDegree,
                                 (30.0 + i) * kRadiansPerDegree);
    if (names[i] != nullptr) node->SetName(names[i]);
  }
}

// Zero-based: index 0 is the head. Returns null once the list runs out.
jPointNode* NodeAt(const jPointList& list, int index) {
  jPointNode* node = list.Head();
  while (index-- > 0 && node != nullptr) node = node->next;
  return node;
}

class BMarksDlgTest : public ::testing::Test {
 protected:
  // Installs the host so the screen's context and message boxes go to BMarksHost. Key navigation
  // is off, so the arrow keys move the list's selection.
  void SetUp() override {
    ASSERT_TRUE(skin.Written());
    shellbase::SetShellHost(&host);
    toolkit::SetKeyNavigation(false);
  }
  // Resets every global the tests or the screen touch. The screen's constructor sets the active
  // bookmark list, and one test turns on key navigation. Without this reset, the next test would
  // start with them.
  void TearDown() override {
    toolkit::SetKeyNavigation(false);
    toolkit::UiState().keepHighlight = false;
    shellbase::SetShellHost(nullptr);
    shellbase::SetActiveBookmarkList(nullptr);
  }

  // Opens a throwaway screen with the same arguments for 50 ms and records where its items landed.
  // Because the layout depends only on the skin and the screen size, these points hit the same
  // items on the screen under test. The dialog is destroyed when Probe returns.
  ScreenLayout Probe(jPointList* list, std::u16string_view menu, std::u16string_view action,
                     jPointNode* first = nullptr) {
    ScreenLayout layout;
    CBMarksDlg dialog(list, false, menu, action, nullptr, first);
    runner.Run(dialog, "wait 50\n");
    for (const toolkit::SkinItem& item : dialog.ListControl().Items()) {
      layout.list[item.GetName()] = Centre(item);
    }
    for (const toolkit::SkinItem& item : dialog.ActionMenu().Items()) {
      layout.action[item.GetName()] = Centre(item);
    }
    for (const toolkit::SkinItem& item : dialog.RenameKeyboard().Items()) {
      layout.rename[item.GetName()] = Centre(item);
    }
    const platform::gdi::Rect rows = dialog.ListControl().GetRowsRect();
    // Half a row below the top of the rows rectangle. For example, a top of 40 and a row height of
    // 30 give y 55.
    layout.firstRow = {(rows.left + rows.right) / 2,
                       rows.top + dialog.ListControl().GetRowHeight() / 2};
    return layout;
  }

  // Members are built in this order and destroyed in reverse. The host is therefore gone before
  // the context it points at, and the skin session exists before any runner or dialog uses it.
  testsupport::QuietDebugOutput quiet;
  testsupport::ScreenSizeGuard screen{kScreenWidth, kScreenHeight};
  // Starts on code page 1252. The recent-list test switches to 1251 and restores 1252 at its end.
  testsupport::DefaultSkinSession skin{1252};
  testsupport::GpsTestContext context;
  BMarksHost host{&context};
  testsupport::SkinDialogRunner runner{{kScreenWidth, kScreenHeight}};
};

// The "bookmarks" menu, in either letter case, sorts entries by name ignoring case. The unnamed
// point shows as "..." ahead of the letters. The "finishbm" menu keeps the list's own order.
TEST_F(BMarksDlgTest, OnlyTheBookmarksListIsSortedByName) {
  jPointList& recent = context.RecentPoints();
  Fill(recent, {u"beta", u"Alpha", nullptr, u"gamma"});
  struct Case {
    const char16_t* menu;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {
      {u"bookmarks", {u"...", u"Alpha", u"beta", u"gamma"}},
      {u"BOOKMARKS", {u"...", u"Alpha", u"beta", u"gamma"}},
      {u"finishbm", {u"beta", u"Alpha", u"...", u"gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.menu));
    TestBMarks dialog(&recent, false, c.menu, u"bmfinishaction", nullptr);
    EXPECT_EQ(shellbase::GetActiveBookmarkList(), recent.Head());
    // The flag is expected to be 1 exactly for the sorted cases, the ones whose first shown entry
    // is "...".
    EXPECT_EQ(shellbase::GetBookmarksDlgFlag(), c.shown[0] == u"..." ? 1 : 0);
    EXPECT_EQ(runner.Run(dialog, "wait 50\n").endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(EntryTexts(dialog), c.shown);
    EXPECT_EQ(dialog.State(), kBMarksStateList);
    // All four nodes are held, including the unnamed one, and the selection starts at the first of
    // them.
    ASSERT_EQ(dialog.Points().size(), 4u);
    EXPECT_EQ(dialog.GetSelectedBookmark(), dialog.Points()[0]);
  }
}

// The recent destinations have a title of their own above their rows, and names read as the map
// writes them in the interface language: in Latin letters under the English interface.
TEST_F(BMarksDlgTest, RecentIsTitledAsItselfAndListsNamesInTheInterfacesLetters) {
  // Both lists hold the same Cyrillic name. Under code page 1252 it must show in Latin letters,
  // and under 1251 as written.
  Fill(context.RecentPoints(), {u"Северный проспект", u"Park"});
  Fill(context.Bookmarks(), {u"Северный проспект"});
  struct Case {
    int codePage;
    const char16_t* menu;
    const char16_t* title;
    const char16_t* first;
  };
  const Case cases[] = {
      {1252, u"finishbm", u"<recent>", u"Severnyy prospekt"},
      {1251, u"finishbm", u"<последние>", u"Северный проспект"},
      {1252, u"bookmarks", u"<bookmarks>", u"Severnyy prospekt"},
      {1251, u"bookmarks", u"<закладки>", u"Северный проспект"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + platform::Utf16ToUtf8(c.menu));
    testsupport::DefaultSkinSession::SetLanguage(c.codePage);
    // "finishbm" shows the recent points; every other case shows the bookmarks.
    jPointList& list = c.menu == std::u16string_view(u"finishbm") ? context.RecentPoints()
                                                                   : context.Bookmarks();
    TestBMarks dialog(&list, false, c.menu, u"bmfinishaction", nullptr);
    runner.Run(dialog, "wait 50\n");
    const toolkit::CVirtKeyboard& rows = dialog.ListControl();
    ASSERT_FALSE(EntryTexts(dialog).empty());
    EXPECT_EQ(EntryTexts(dialog).front(), c.first);
    // Nothing typed: the box above the rows shows the list's title.
    EXPECT_EQ(rows.EditLineText(), c.title);
    EXPECT_EQ(dialog.GetSelectedBookmark(), dialog.Points()[0]);
  }
  testsupport::DefaultSkinSession::SetLanguage(1252);
}

// Without key navigation the arrow keys move the list's selection, wrapping at the ends.
TEST_F(BMarksDlgTest, ArrowKeysMoveTheListSelection) {
  jPointList& recent = context.RecentPoints();
  Fill(recent, {u"one", u"two", u"three"});
  TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
  // Worked through on three rows starting at row 0: down gives 1, down gives 2, up gives 1, up
  // gives 0, and a last up wraps to 2. So the third node ends up selected.
  EXPECT_EQ(runner.Run(dialog, "wait 50\nkey down\nkey down\nkey up\nkey up\nkey up\nwait 50\n")
                .endCode,
            testsupport::kDialogStillOpen);
  EXPECT_EQ(dialog.GetSelectedBookmark(), NodeAt(recent, 2));
}

// OK on the list does what a tap on "Button_Done" does; elsewhere nothing.
TEST_F(BMarksDlgTest, OkOnTheListActsAsDone) {
  jPointList& recent = context.RecentPoints();
  Fill(recent, {u"one", u"two"});
  {
    TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    dialog.finishAtOnce = 1;
    EXPECT_EQ(runner.Run(dialog, "wait 50\n" + Key(kKeyOk)).endCode, kBMarksFinish);
  }
  {
    // Without finishAtOnce, the first OK opens the action menu, and the second OK on that menu
    // does nothing, so the screen stays open.
    TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    EXPECT_EQ(runner.Run(dialog, "wait 50\n" + Key(kKeyOk) + Key(kKeyOk) + "wait 50\n").endCode,
              testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.State(), kBMarksStateAction);
  }
}

// While renaming, left and right move the edit cursor.
TEST_F(BMarksDlgTest, ArrowKeysMoveTheRenameCursor) {
  jPointList& bookmarks = context.Bookmarks();
  Fill(bookmarks, {u"home"});
  TestBMarks dialog(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
  dialog.renameNode = bookmarks.Head();
  // "home" has four units and the edit cursor starts after them. Three lefts bring it to 1 and one
  // right to 2.
  EXPECT_EQ(runner.Run(dialog, "wait 50\nkey left\nkey left\nkey left\nkey right\nwait 50\n")
                .endCode,
            testsupport::kDialogStillOpen);
  EXPECT_EQ(dialog.State(), kBMarksStateRename);
  EXPECT_EQ(dialog.RenameKeyboard().Edit().GetCursor(), 2);
}

// renameNode is the head "beta", but sorted by name it is second (Alpha, beta, gamma), so
// Preselect is 1. The screen opens on the rename keyboard holding that name and clears renameNode
// once it is used.
TEST_F(BMarksDlgTest, GeneratedBookmarksListsThePointsAndPreselectsThePointToRename) {
  jPointList& bookmarks = context.Bookmarks();
  Fill(bookmarks, {u"beta", u"Alpha", u"gamma"});
  TestBMarks dialog(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
  dialog.renameNode = NodeAt(bookmarks, 0);  // beta: second by name
  EXPECT_EQ(runner.Run(dialog, "wait 50\n").endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(dialog.Preselect(), 1);
  EXPECT_EQ(dialog.State(), kBMarksStateRename);
  EXPECT_EQ(dialog.GetSelectedBookmark(), NodeAt(bookmarks, 0));
  EXPECT_EQ(dialog.RenameKeyboard().GetText(), u"beta");
  EXPECT_EQ(dialog.renameNode, nullptr);

  toolkit::CTinyXMLDocument* doc =
      toolkit::CLangManager::Instance()->FindNode(u"menu", kGeneratedBookmarksMenu);
  ASSERT_NE(doc, nullptr);
  std::vector<std::u16string> items;
  // The push and pop bracket the selection, so the shared document's cursor is back where it was
  // for the screen and for later tests.
  doc->PushCursor();
  ASSERT_EQ(doc->SelectNode(u"\\\\menu:name=GeneratedBookmarks\\items", 0), toolkit::S_OK);
  // Collects name=BookmarkID for each item of the generated menu. Children that are not elements
  // are skipped. The IDs follow the sorted order, not the list order.
  for (const TiXmlNode* node = doc->GetNode()->FirstChild(); node != nullptr;
       node = node->NextSibling()) {
    const TiXmlElement* item = node->ToElement();
    if (item == nullptr) continue;
    items.push_back(platform::Utf8ToUtf16(item->Attribute("name")) + u"=" +
                    platform::Utf8ToUtf16(item->Attribute("BookmarkID")));
  }
  doc->PopCursor();
  EXPECT_EQ(items, (std::vector<std::u16string>{u"Alpha=0", u"beta=1", u"gamma=2"}));
}

// Renaming from the application's bookmarks command: the screen opens on the keyboard; "Button_Done"
// renames when the text differs exactly, "Button1" never does; both return to the list.
TEST_F(BMarksDlgTest, RenameKeepsTheIndexAndSetsChangedOnlyForADifferentText) {
  struct Case {
    const char* label;
    const char16_t* oldName;  // null: no name
    const char16_t* typed;
    const char16_t* button;
    bool generated;  // the skin has "GeneratedBookmarks"
    bool changed;
    std::u16string name;  // of the point to rename afterwards
  };
  // "case only" counts as a change because the comparison is exact, while "same text" does not.
  // "back" uses Button1, which never renames.
  const Case cases[] = {
      {"unnamed point", nullptr, u"Parking", u"Button_Done", true, true, u"Parking"},
      {"case only", u"home", u"Home", u"Button_Done", true, true, u"Home"},
      {"same text", u"home", u"home", u"Button_Done", true, false, u"home"},
      {"back", u"home", u"Work", u"Button1", true, false, u"home"},
      // Without the generated menu nothing is preselected: the list's own first entry is renamed.
      {"no generated menu", u"home", u"Home", u"Button_Done", false, true, u"home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jPointList& bookmarks = context.Bookmarks();
    // The context is shared across cases, so each case rebuilds the list: zulu at the head, the
    // case's old name second, and Alpha third.
    bookmarks.Clear();
    Fill(bookmarks, {u"zulu", c.oldName, u"Alpha"});
    jPointNode* point = NodeAt(bookmarks, 1);
    // Renaming the menu node to "Removed" hides GeneratedBookmarks from the screen. It is the last
    // case, so every earlier case still sees the menu.
    if (!c.generated) {
      toolkit::CTinyXMLDocument* doc =
          toolkit::CLangManager::Instance()->FindNode(u"menu", kGeneratedBookmarksMenu);
      ASSERT_NE(doc, nullptr);
      doc->PushCursor();
      ASSERT_EQ(doc->SelectNode(u"\\\\menu:name=GeneratedBookmarks", 0), toolkit::S_OK);
      doc->SetAttribute(u"name", u"Removed");
      doc->PopCursor();
    }
    // Probed after any change to the menu, so the taps match this case's screen.
    const ScreenLayout layout = Probe(&bookmarks, u"bookmarks", u"bmaction");
    TestBMarks dialog(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
    dialog.renameNode = point;
    dialog.typed = c.typed;
    // Enters the point into the content index under its old name, or "..." when it has none. After
    // a real rename, exactly one entry with this point as user data must carry the new name. The
    // index is cleared at the end of each case.
    CContentEnumerator& index = GetContentEnumerator();
    const std::u16string group(GetBookmarksCategoryName());
    index.AddItem(group, point->name != nullptr ? point->Name() : u"...", 1, point);
    // Script: wait, F12 puts the case's text into the rename keyboard, wait, then tap the case's
    // button.
    const auto run = runner.Run(dialog, "wait 50\n" + Key(kKeyTyped) + "wait 50\n" +
                                            TapStep(layout.rename.at(c.button)) + "wait 50\n");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.State(), kBMarksStateList);
    EXPECT_TRUE(dialog.ListHasFocus());
    EXPECT_EQ(dialog.changed, c.changed ? 1 : 0);
    // An unnamed point that was not renamed reads back as empty. Every other case expects c.name,
    // which is the old name when nothing changed.
    EXPECT_EQ(std::u16string(point->Name()), c.oldName == nullptr && !c.changed ? u"" : c.name);
    if (c.generated && c.changed) {
      // The renamed point is selected in the refilled list and found under its new name only.
      EXPECT_EQ(dialog.GetSelectedBookmark(), point);
      int found = 0;
      for (int32_t number : *index.GetEngine().GetGroup(group, true)) {
        const toolkit::SearchItem* item = index.GetEngine().GetItem(number);
        if (item->UserData() == point) {
          ++found;
          EXPECT_EQ(std::u16string(item->Text()), c.name);
        }
      }
      EXPECT_EQ(found, 1);
    }
    index.GetEngine().Clear();
    if (!c.generated) {
      EXPECT_EQ(dialog.Preselect(), -1);
      EXPECT_EQ(std::u16string(NodeAt(bookmarks, 2)->Name()), u"Home");  // was Alpha
    }
  }
}

// Done followed by "show" on each menu kind. The bookmarks menu ends with kBMarksClosed and
// finishbm with kBMarksShow. Either way the shown point keeps the flag, beta loses it, marks are
// cleared, the position is reported and the map is centred and redrawn.
TEST_F(BMarksDlgTest, ShowCentresAndHighlightsThePointAndEndsBySortOfList) {
  for (const char16_t* menu : {u"bookmarks", u"finishbm"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(menu));
    jPointList& bookmarks = context.Bookmarks();
    bookmarks.Clear();
    Fill(bookmarks, {u"Alpha", u"beta"});
    // beta's flag is set beforehand, so its later 0 shows that showing a point clears the flag on
    // the others.
    NodeAt(bookmarks, 1)->flag = 1;
    context.AddMark(0.1, 0.2, u"mark");
    context.CenterOnMapPoint(0.0, 0.0);
    const ScreenLayout layout = Probe(&bookmarks, menu, u"bmaction");
    TestBMarks dialog(&bookmarks, false, menu, u"bmaction", nullptr);
    const int before = host.invalidations;
    const auto run = runner.Run(dialog, "wait 50\n" + TapStep(layout.list.at(u"Button_Done")) +
                                            "wait 50\n" + TapStep(layout.action.at(u"show")));
    // The first letter tells "bookmarks" from "finishbm".
    const bool isBookmarks = menu[0] == u'b';
    EXPECT_EQ(run.endCode, isBookmarks ? kBMarksClosed : kBMarksShow);
    jPointNode* alpha = NodeAt(bookmarks, 0);
    EXPECT_EQ(alpha->flag, 1);
    EXPECT_EQ(NodeAt(bookmarks, 1)->flag, 0);
    EXPECT_TRUE(context.Marks().IsEmpty());
    EXPECT_EQ(dialog.chosenPosition.latitude, alpha->latitude);
    EXPECT_EQ(dialog.chosenPosition.longitude, alpha->longitude);
    jPoint pixel;
    ASSERT_TRUE(context.GeoToScreen(alpha->latitude, alpha->longitude, pixel));
    const jBox view = context.GetViewRect();
    // Compares doubled coordinates to avoid halving. With view left 0 and right 240, the sum is
    // 240, so pixel.x from 119 to 121 passes: within one pixel of the centre.
    EXPECT_LE(std::abs(2 * pixel.x - (view.left + view.right)), 2);
    EXPECT_LE(std::abs(2 * pixel.y - (view.top + view.bottom)), 2);
    EXPECT_GT(host.invalidations, before);
  }
}

// "Button_Done" ends at once (finish, pick) only when tapped; Enter on it opens the action menu.
TEST_F(BMarksDlgTest, DoneEndsByModeOnATapAndOpensTheActionsOnEnter) {
  jPointList& recent = context.RecentPoints();
  Fill(recent, {u"Home", u"Work"});
  const ScreenLayout layout = Probe(&recent, u"finishbm", u"bmfinishaction");
  const std::string tapDone = "wait 50\n" + TapStep(layout.list.at(u"Button_Done")) + "wait 50\n";
  {
    TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    dialog.finishAtOnce = 1;
    EXPECT_EQ(runner.Run(dialog, tapDone).endCode, kBMarksFinish);
    EXPECT_EQ(dialog.chosenPosition.latitude, recent.Head()->latitude);
  }
  {
    TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    dialog.pickMode = 1;
    // In pick mode the tap ends with kBMarksPicked and reports the selection, while chosenPosition
    // stays at zero.
    EXPECT_EQ(runner.Run(dialog, tapDone).endCode, kBMarksPicked);
    EXPECT_EQ(dialog.GetSelectedBookmark(), recent.Head());
    EXPECT_EQ(dialog.chosenPosition.latitude, 0.0);
  }
  {
    // A tap shows the action menu; the keys stay with the list.
    TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    EXPECT_EQ(runner.Run(dialog, tapDone).endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.State(), kBMarksStateAction);
    EXPECT_EQ(dialog.KeyboardTarget(), &dialog.ListControl());
  }
  {
    // The stylus target is the action menu, so a script's item tap reaches its items.
    TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    // The script step "tap item point" taps the action menu's item named "point", which ends the
    // screen with kBMarksPoint.
    EXPECT_EQ(runner.Run(dialog, tapDone + "tap item point\nwait 50\n").endCode, kBMarksPoint);
  }
  {
    // Key navigation is on only for this block and is turned off again after it. EnterOnDone moves
    // the list's current item to Done once the dialog has initialised, so Enter acts on Done.
    toolkit::SetKeyNavigation(true);
    class EnterOnDone : public TestBMarks {
     public:
      using TestBMarks::TestBMarks;
      bool OnInitDialog() override {
        TestBMarks::OnInitDialog();
        ListControl().SetCurrentItem(ListControl().FindItem(u"Button_Done"));
        return true;
      }
    } dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    dialog.finishAtOnce = 1;
    EXPECT_EQ(runner.Run(dialog, "wait 50\nkey enter\nwait 50\n").endCode,
              testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.State(), kBMarksStateAction);
    EXPECT_EQ(dialog.KeyboardTarget(), &dialog.ActionMenu());
    EXPECT_FALSE(dialog.ListHasFocus());
    toolkit::SetKeyNavigation(false);
  }
  {
    TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
    // Button1 on the list closes the screen and marks the close as a back.
    EXPECT_EQ(runner.Run(dialog, "wait 50\n" + TapStep(layout.list.at(u"Button1"))).endCode,
              kBMarksClosed);
    EXPECT_EQ(dialog.closedByBack, 1);
  }
}

// In action-first mode the screen opens on the action menu for the given point, and Back ends it
// with kBMarksBack. Opened from the list, Back returns to the list. The list shows only C and D,
// the entries from the given node on.
TEST_F(BMarksDlgTest, BackFromTheActionMenuEndsOnlyInActionFirstMode) {
  jPointList& favourites = context.Favorites();
  Fill(favourites, {u"A", u"B", u"C", u"D"});
  jPointNode* third = NodeAt(favourites, 2);
  // Probed with the third node as first, so the layout matches the dialogs that open on it.
  const ScreenLayout layout = Probe(&favourites, u"finishbm", u"favaction", third);
  {
    TestBMarks dialog(&favourites, false, u"finishbm", u"favaction", nullptr, third);
    dialog.actionFirst = 1;
    EXPECT_EQ(runner.Run(dialog, "wait 50\n" + TapStep(layout.action.at(u"Button1"))).endCode,
              kBMarksBack);
    EXPECT_EQ(EntryTexts(dialog), (std::vector<std::u16string>{u"C", u"D"}));
    EXPECT_EQ(dialog.GetSelectedBookmark(), third);
  }
  {
    TestBMarks dialog(&favourites, false, u"finishbm", u"favaction", nullptr);
    const auto run = runner.Run(dialog, "wait 50\n" + TapStep(layout.list.at(u"Button_Done")) +
                                            "wait 50\n" + TapStep(layout.action.at(u"Button1")) +
                                            "wait 50\n");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.State(), kBMarksStateList);
    EXPECT_TRUE(dialog.ListHasFocus());
  }
  {
    TestBMarks dialog(&favourites, false, u"finishbm", u"favaction", nullptr, third);
    dialog.actionFirst = 1;
    EXPECT_EQ(runner.Run(dialog, "wait 50\n" + TapStep(layout.action.at(u"point"))).endCode,
              kBMarksPoint);
    EXPECT_EQ(dialog.chosenPosition.longitude, third->longitude);
  }
}

// A delete unlinks the node through the real list, also from the third favourite on, and leaves
// nothing that reaches the freed node: not the index, not the shown list's walk, not the screen.
TEST_F(BMarksDlgTest, DeleteUnlinksThroughTheRealListAndLeavesNoWayToThePoint) {
  // C and D are entered in the index with their nodes as user data, so the test can check that C's
  // entry goes with the node. The host's answer of 1 confirms the delete.
  jPointList& favourites = context.Favorites();
  Fill(favourites, {u"A", u"B", u"C", u"D"});
  jPointNode* third = NodeAt(favourites, 2);
  const ScreenLayout layout = Probe(&favourites, u"finishbm", u"bmfinishaction", third);
  CContentEnumerator& index = GetContentEnumerator();
  const std::u16string group(GetBookmarksCategoryName());
  index.AddItem(group, u"C", 0, third);
  index.AddItem(group, u"D", 1, third->next);

  TestBMarks dialog(&favourites, false, u"finishbm", u"bmfinishaction", nullptr, third);
  dialog.actionFirst = 1;
  host.answer = 1;
  EXPECT_EQ(runner.Run(dialog, "wait 50\n" + TapStep(layout.action.at(u"delete"))).endCode,
            kBMarksClosed);
  EXPECT_EQ(host.questions.back(), u"Delete <C>?");
  EXPECT_EQ(host.lastFlags, 49u);
  EXPECT_EQ(dialog.changed, 1);
  EXPECT_EQ(Names(favourites), (std::vector<std::u16string>{u"A", u"B", u"D"}));
  EXPECT_EQ(dialog.GetSelectedBookmark(), nullptr);
  // The active bookmark list moves to D, the node that followed the deleted C.
  EXPECT_EQ(shellbase::GetActiveBookmarkList(), NodeAt(favourites, 2));
  // Checks texts across every group, then pointer values across every item; the freed node is
  // compared but never dereferenced.
  for (const auto& [name, members] : index.GetEngine().Groups()) {
    for (int32_t number : members) {
      EXPECT_EQ(std::u16string(index.GetEngine().GetItem(number)->Text()) == u"C", false) << number;
    }
  }
  for (int32_t number = 0; number < index.GetEngine().GetItemCount(); ++number) {
    EXPECT_NE(index.GetEngine().GetItem(number)->UserData(), static_cast<void*>(third));
  }
  // The index's walk of the shown list and a search over it touch only living nodes (ASan).
  CContentEnumerator walk;
  int walked = 0;
  // A fresh enumerator walks the group, and each callback adds one to the counter passed as owner.
  // One callback is expected after the delete.
  walk.Enumerate(group, 0,
                 [](std::u16string_view, std::u16string_view, int32_t, void*, void* owner, bool) {
                   ++*static_cast<int*>(owner);
                   return 1;
                 },
                 &walked);
  EXPECT_EQ(walked, 1);
  index.GetEngine().Clear();
}

// Answer 2 cancels the delete: the point stays, nothing is marked changed and the screen stays
// open. Answer 1 deletes the only point, closes the screen and clears the active bookmark list.
TEST_F(BMarksDlgTest, DeletingTheLastPointEndsAndCancelChangesNothing) {
  jPointList& bookmarks = context.Bookmarks();
  Fill(bookmarks, {u"Only"});
  const ScreenLayout layout = Probe(&bookmarks, u"bookmarks", u"bmaction");
  const std::string script = "wait 50\n" + TapStep(layout.list.at(u"Button_Done")) + "wait 50\n" +
                             TapStep(layout.action.at(u"delete")) + "wait 50\n";
  {
    host.answer = 2;
    TestBMarks dialog(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
    EXPECT_EQ(runner.Run(dialog, script).endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.changed, 0);
    EXPECT_EQ(bookmarks.Count(), 1);
  }
  {
    host.answer = 1;
    TestBMarks dialog(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
    EXPECT_EQ(runner.Run(dialog, script).endCode, kBMarksClosed);
    EXPECT_EQ(dialog.changed, 1);
    EXPECT_TRUE(bookmarks.IsEmpty());
    EXPECT_EQ(shellbase::GetActiveBookmarkList(), nullptr);
  }
}

// "2bookmarks" asks first and then pushes a copy of the recent point, same coordinates, at the
// head of the bookmarks. The shown list is untouched, so changed stays 0 and the screen stays on
// the action menu.
TEST_F(BMarksDlgTest, CopyPutsTheRecentPointAtTheHeadOfTheBookmarksAndStays) {
  jPointList& recent = context.RecentPoints();
  Fill(recent, {u"Station"});
  context.Bookmarks().Clear();
  Fill(context.Bookmarks(), {u"Home"});
  const ScreenLayout layout = Probe(&recent, u"finishbm", u"bmfinishaction");
  TestBMarks dialog(&recent, false, u"finishbm", u"bmfinishaction", nullptr);
  const auto run = runner.Run(dialog, "wait 50\n" + TapStep(layout.list.at(u"Button_Done")) +
                                          "wait 50\n" + TapStep(layout.action.at(u"2bookmarks")) +
                                          "wait 50\n");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(host.questions.back(), u"Add bookmark <Station>?");
  EXPECT_EQ(Names(context.Bookmarks()), (std::vector<std::u16string>{u"Station", u"Home"}));
  EXPECT_EQ(context.Bookmarks().Head()->latitude, recent.Head()->latitude);
  EXPECT_EQ(dialog.changed, 0);
  EXPECT_EQ(dialog.State(), kBMarksStateAction);
}

// On an empty list each action is tapped in turn. None of them asks a question or ends the screen.
// layout.action.at fails the test if the skin lacks any of these items.
TEST_F(BMarksDlgTest, WithoutAPointTheActionsDoNothing) {
  jPointList empty;
  const ScreenLayout layout = Probe(&empty, u"finishbm", u"bmfinishaction");
  TestBMarks dialog(&empty, false, u"finishbm", u"bmfinishaction", nullptr);
  std::string script = "wait 50\n" + TapStep(layout.list.at(u"Button_Done")) + "wait 50\n";
  for (const char16_t* action : {u"finish", u"start", u"point", u"show", u"2bookmarks", u"delete"}) {
    script += TapStep(layout.action.at(action)) + "wait 50\n";
  }
  EXPECT_EQ(runner.Run(dialog, script).endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(dialog.State(), kBMarksStateAction);
  EXPECT_TRUE(host.questions.empty());
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// A point that is not in the list the screen deletes through stays, and so does the screen; a
// missing action menu leaves that menu empty and the screen running.
TEST_F(BMarksDlgTest, DeleteOfAPointOutsideTheListAndAMissingMenuChangeNothing) {
  // The screen is given a favourite as its point but deletes through the bookmarks, which do not
  // hold it. Nothing is unlinked and changed stays 0.
  jPointList& favourites = context.Favorites();
  Fill(favourites, {u"Elsewhere"});
  jPointList& bookmarks = context.Bookmarks();
  Fill(bookmarks, {u"Home"});
  // The second block taps where "delete" sits in the bmfinishaction layout. With "nosuchmenu" the
  // action menu has no items, so that tap reaches nothing.
  const ScreenLayout layout = Probe(&bookmarks, u"finishbm", u"bmfinishaction", favourites.Head());
  {
    TestBMarks dialog(&bookmarks, false, u"finishbm", u"bmfinishaction", nullptr, favourites.Head());
    dialog.actionFirst = 1;
    EXPECT_EQ(runner.Run(dialog, "wait 50\n" + TapStep(layout.action.at(u"delete")) + "wait 50\n")
                  .endCode,
              testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.changed, 0);
    EXPECT_EQ(Names(favourites), std::vector<std::u16string>{u"Elsewhere"});
    EXPECT_EQ(Names(bookmarks), std::vector<std::u16string>{u"Home"});
  }
  {
    TestBMarks dialog(&bookmarks, false, u"finishbm", u"nosuchmenu", nullptr);
    EXPECT_EQ(runner.Run(dialog, "wait 50\n" + TapStep(layout.list.at(u"Button_Done")) +
                                     "wait 50\n" + TapStep(layout.action.at(u"delete")) + "wait 50\n")
                  .endCode,
              testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.State(), kBMarksStateAction);
    EXPECT_TRUE(dialog.ActionMenu().Items().empty());
  }
}

}  // namespace
}  // namespace screens
