/*
 * Checks pop-up menus tracked modally for an owner window. The owner has update rules that grey,
 * check or rename items before the pop-up shows. An item with no handler is greyed as well. Idle
 * hooks act once the wanted modal depth is reached, tapping or pressing keys. TrackPopupMenu
 * returns the chosen id, or 0 when the pop-up is dismissed, and it leaves no pop-up open. Other
 * tests check that focus goes back to the window that had it, and how the table form builds nested
 * levels.
 */
#include "platform/fw/controls/Menu.h"

#include <gtest/gtest.h>

#include "platform/fw/VirtualKeys.h"
#include "tests/support/program/FwTestKit.h"

namespace menu_test {

using namespace platform::fw;

using platform::gdi::Rect;
using testsupport::RecordingWindow;

namespace {

struct MenuFixture : testsupport::FwFixture {
  // Ids 10, 11 and 13 get update rules. Ids 21 and 22 get only a handler, and 12 gets none, which
  // leaves it greyed.
  MenuFixture() {
    owner.Create(nullptr, Rect{0, 0, 240, 320});
    owner.OnCommandId(10, [] {}, [](CmdUI& ui) { ui.Enable(false); });
    owner.OnCommandId(11, [] {}, [](CmdUI& ui) { ui.SetCheck(1); });
    owner.OnCommandId(13, [] {}, [](CmdUI& ui) { ui.SetText(u"Renamed"); });
    owner.OnCommandId(21, [] {});
    owner.OnCommandId(22, [] {});
  }

  // The top pop-up's item centre in screen pixels.
  platform::gdi::Point ItemCentre(size_t index) const {
    // Assumes that every row above index is a full-height item: one pixel of frame, then index
    // rows, then half a row. This is wrong past the separator at row 4, which is shorter.
    const Rect s = app.TopModal()->ScreenRect();
    return {s.left + 20, s.top + 1 + static_cast<int32_t>(index) * kMenuItemHeightPx +
                             kMenuItemHeightPx / 2};
  }
  void Tap(platform::gdi::Point p) {
    display.InjectPointerDown(p.x, p.y);
    display.InjectPointerUp(p.x, p.y);
  }

  RecordingWindow owner;
  // 10 greyed by its rule, 11 checked, 12 handled by nobody, 13 renamed, then a sub-menu.
  Menu menu = Menu::FromTable({
      {0, 10, u"&Disabled"},
      {0, 11, u"Checked"},
      {0, 12, u"Unhandled"},
      {0, 13, u"Text"},
      {0, 0, u""},
      {0, 0, u"More"},
      {1, 21, u"First"},
      {1, 22, u"Second"},
  });
};

}  // namespace

TEST_F(MenuFixture, TheUpdatePassSetsStatesBeforeThePopUpShowsAndATapGivesTheId) {
  int step = 0;
  bool sawStates = false;
  app.onIdle = [&] {
    // Acts only on the first idle call made while the top pop-up is open, so the taps are injected
    // once.
    if (app.ModalDepth() != 1 || step++ != 0) return;
    // Read before any tap, so these states can only come from the update pass that ran before the
    // pop-up showed.
    sawStates = !menu.Item(0).enabled && menu.Item(1).checked && !menu.Item(2).enabled &&
                menu.Item(3).text == u"Renamed" && menu.Item(3).enabled;
    // Taps on greyed rows leave the menu open, so the tap on row 3 is the one that ends tracking.
    Tap(ItemCentre(0));  // greyed: nothing
    Tap(ItemCentre(2));  // nobody handles it: greyed
    Tap(ItemCentre(3));
  };
  EXPECT_EQ(TrackPopupMenu(menu, 30, 40, owner), 13u);
  EXPECT_TRUE(sawStates);
  // The pop-up has closed by the time TrackPopupMenu returns.
  EXPECT_EQ(app.ModalDepth(), 0u);
}

TEST_F(MenuFixture, ASubMenuItemGivesItsIdAndATapOutsideGivesZero) {
  int step = 0;
  app.onIdle = [&] {
    if (app.ModalDepth() == 1 && step == 0) {
      ++step;
      // Separator at 4: the sub-menu title is row 5, below a short separator row.
      const Rect s = app.TopModal()->ScreenRect();
      // Row 5 ("More") starts below four full rows and one short separator. Adding 5 pixels puts
      // the tap inside it, which opens the sub-menu at depth 2.
      Tap({s.left + 20, s.top + 1 + 4 * kMenuItemHeightPx + kMenuSeparatorHeightPx + 5});
    } else if (app.ModalDepth() == 2 && step == 1) {
      ++step;
      // At depth 2, ItemCentre measures the sub-menu, so index 1 is "Second" (id 22).
      Tap(ItemCentre(1));
    }
  };
  EXPECT_EQ(TrackPopupMenu(menu, 10, 10, owner), 22u);

  step = 0;
  app.onIdle = [&] {
    // (230, 310) lies outside a pop-up opened at (10, 10), so tracking ends with 0.
    if (app.ModalDepth() == 1 && step++ == 0) Tap({230, 310});
  };
  EXPECT_EQ(TrackPopupMenu(menu, 10, 10, owner), 0u);
  EXPECT_EQ(app.ModalDepth(), 0u);
}

TEST_F(MenuFixture, TheWindowThatHadTheKeysHasThemAgainAfterThePopUp) {
  // A view inside the owner has the keys, as the map view inside its frame.
  Window view;
  // The child view takes the keys before the pop-up opens, and it must hold focus again after the
  // pop-up closes.
  ASSERT_TRUE(view.Create(&owner, Rect{0, 0, 240, 300}));
  view.SetFocus();
  int step = 0;
  app.onIdle = [&] {
    if (app.ModalDepth() == 1 && step++ == 0) Tap({230, 310});
  };
  EXPECT_EQ(TrackPopupMenu(menu, 10, 10, owner), 0u);
  EXPECT_TRUE(view.HasFocus());
}

TEST_F(MenuFixture, KeysSelectOpenAndClose) {
  int step = 0;
  app.onIdle = [&] {
    if (step++ != 0) return;
    // Down twice selects the second row, "Checked"; Enter chooses it.
    display.InjectKeyDown(kVkDown);
    // Down twice moves the selection to the second row, and Return picks it, so its id 11 comes
    // back. Escape instead gives 0.
    display.InjectKeyDown(kVkDown);
    display.InjectKeyDown(kVkReturn);
  };
  EXPECT_EQ(TrackPopupMenu(menu, 0, 0, owner), 11u);
  step = 0;
  app.onIdle = [&] {
    if (step++ == 0) display.InjectKeyDown(kVkEscape);
  };
  EXPECT_EQ(TrackPopupMenu(menu, 0, 0, owner), 0u);
}

TEST(MenuTable, BuildsNestedLevelsAndFindsItemsAnywhere) {
  // Each entry is {level, id, text}. Level-1 entries go under the level-0 entry just before them,
  // and id 0 with empty text is a separator. The level-2 entry sits under B, which is not a
  // sub-menu title, so it is dropped: the top level counts 3 and FindItem(9) finds nothing.
  Menu m = Menu::FromTable({{0, 1, u"A"}, {0, 0, u"Sub"}, {1, 2, u"B"}, {2, 9, u"too deep"},
                            {1, 0, u""}, {0, 3, u"C"}});
  ASSERT_EQ(m.Count(), 3u);
  ASSERT_NE(m.SubMenu(1), nullptr);
  EXPECT_EQ(m.SubMenu(1)->Count(), 2u);
  EXPECT_TRUE(m.SubMenu(1)->Item(1).separator);
  EXPECT_EQ(m.FindItem(9), nullptr);
  // CheckItem finds id 2 inside the sub-menu, not only at the top level.
  ASSERT_TRUE(m.CheckItem(2, true));
  EXPECT_TRUE(m.SubMenu(1)->Item(0).checked);
  m.InsertItem(0, 4, u"Top");
  EXPECT_EQ(m.Item(0).id, 4u);
  // The copy keeps all four top-level items, including the one inserted at 0.
  const Menu copy = m;
  EXPECT_EQ(copy.Count(), 4u);
}

}  // namespace menu_test
