// The saved routes and route points screens on the default pack: their rows, the current route's
// group while a screen is open, renaming, deleting and moving points, and loading a group as the
// route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/route/jRouteList.h"
#include "engine/core/geometry/jTrig.h"
#include "host/ShellHost.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/routes/CRPointsDlg.h"
#include "ui/screens/routes/CRouteDlg.h"
#include "ui/screens/routes/RoutesDialogs.h"

namespace route_screens_test {

using namespace screens;

namespace {

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;

// Answers the delete question and counts the saves.
class RecordingHost : public shellbase::ShellHost {
 public:
  // Every question text is recorded and the set answer is returned. In the delete test, 2 leaves
  // the dialog unchanged and the group kept, while 1 removes the group.
  int ShowMessage(std::u16string_view text, uint32_t) override {
    questions.emplace_back(text);
    return answer;
  }
  // Counting calls while reporting success lets a test show that closing without a change saves
  // nothing, as saves then stays 0.
  bool SaveRoutesList() override {
    ++saves;
    return true;
  }
  // Starts at 1, the answer the delete test gives when it lets the group go.
  int answer = 1;
  int saves = 0;
  std::vector<std::u16string> questions;
};

// Members are built in declaration order: the skin session in code page 1252, the screen size
// guard, the headless context whose savedRoutes the helpers fill, then the host. SetUp hooks the
// host in and TearDown frees every saved group, so neither a group nor the host pointer carries
// into the next test.
class RouteScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(skin.Written());
    shellbase::SetShellHost(&host);
  }
  // The host is a fixture member, so the global pointer is cleared before the fixture that owns it
  // goes away.
  void TearDown() override {
    shellbase::SetShellHost(nullptr);
    FreeRouteList(context.savedRoutes);
  }

  // Points are added from last to first, and the moving test reads them back as given: a, b, c.
  // Point i lies at latitude 55 + 0.01·i degrees and longitude 37. So b sits at 55.01°, the
  // latitude later expected of the start once b is moved to the front.
  jRouteList* AddGroup(const char16_t* name, std::vector<const char16_t*> points, bool start,
                       bool finish) {
    jRouteList* group = jRouteList::CopyGroup(context.savedRoutes, nullptr, name);
    // Counting down with i-- > 0 visits size-1 down to 0 without the unsigned index wrapping below
    // zero.
    for (size_t i = points.size(); i-- > 0;) {
      jRouteList::AddPoint(group, {(55.0 + 0.01 * i) * kRadiansPerDegree, 37.0 * kRadiansPerDegree},
                           points[i]);
    }
    group->withStart = start ? 1 : 0;
    group->withFinish = finish ? 1 : 0;
    return group;
  }
  // Names are read from head to tail, the order the points dialog lists them.
  static std::vector<std::u16string> Names(const jPointList& points) {
    std::vector<std::u16string> names;
    for (const jPointNode* p = points.Head(); p != nullptr; p = p->next) names.emplace_back(p->Name());
    return names;
  }
  // The first run only lays the dialog out so its list control has rows. The returned text is a
  // runner step that taps the named item, replayed in later scripts on fresh dialogs over the same
  // data; callers assert it is non-empty before use.
  template <class Dialog>
  std::string TapOn(Dialog& probe, std::u16string_view name) {
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    runner.Run(probe, "wait 100\n");
    return testsupport::TapStepOn(probe.ListControl(), name);
  }
  // The two-point group lives only long enough to find the step for a button, then is removed so
  // savedRoutes again holds only what the test adds.
  std::string PointsButton(std::u16string_view name) {
    jRouteList* group = AddGroup(u"probe", {u"a", u"b"}, true, true);
    CRPointsDlg probe(nullptr);
    probe.points = &group->points;
    probe.Fill();
    std::string tap = TapOn(probe, name);
    RemoveRouteGroup(context.savedRoutes, group);
    return tap;
  }

  testsupport::DefaultSkinSession skin{1252};
  testsupport::ScreenSizeGuard screen{kScreenWidth, kScreenHeight};
  testsupport::HeadlessDrawContext context;
  RecordingHost host;
};

// With a start, position 0 is keyed "@start" and numbering begins at 1 on position 1. Without one,
// position 0 is already "1", so position 2 gives "3". A last row with a finish is keyed "@finish".
TEST(RoutePointRows, NumbersStartAfterTheStart) {
  const struct {
    int32_t position;
    bool last, start, finish;
    std::u16string key;
    std::u16string icon;
  } cases[] = {
      {0, false, true, true, u"@start", u"Leg_Start"},
      {1, false, true, true, u"1", u"Leg_Point"},
      {2, true, true, true, u"@finish", u"Leg_Finish"},
      {0, false, false, false, u"1", u"Leg_Point"},
      {2, true, false, false, u"3", u"Leg_Point"},
  };
  for (const auto& c : cases) {
    const PointRowLook look = PointRow(c.position, c.last, c.start, c.finish);
    // The position goes into each failure message to tell the cases apart.
    EXPECT_EQ(look.key, c.key) << c.position;
    EXPECT_EQ(std::u16string(look.icon), c.icon) << c.position;
  }
}

TEST_F(RouteScreens, GroupRowsAndTheCurrentRouteGroupComeAndGo) {
  AddGroup(u"Home", {u"a", u"b", u"c"}, true, true);
  context.SetStart({55.5 * kRadiansPerDegree, 37.5 * kRadiansPerDegree}, kNoHeadingDeg);
  // The group is made from the start set just before and becomes the head of savedRoutes, ahead of
  // Home.
  jRouteList* current = AddCurrentRouteGroup(context, 1252);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(context.savedRoutes, current);
  EXPECT_EQ(std::u16string(jRouteList::GetName(current)), u"<...Current>");
  // Asked for in code page 1251, the name comes back in Russian without changing the interface
  // language.
  EXPECT_EQ(CurrentRouteGroupName(1251), u"<...Текущий>");

  CRouteDlg dialog(nullptr);
  dialog.listHead = &context.savedRoutes;
  dialog.Fill();
  // Two rows: the current route's group and Home.
  ASSERT_EQ(dialog.Engine().GetItemCount(), 2);
  // The count of points in the language's plural form.
  toolkit::CLangManager& language = *toolkit::CLangManager::Instance();
  // SetLanguage returns the language it replaces, which is restored below for later tests. Each
  // change is followed by Fill because rows take their text when filled. Row 1 is Home: number 2
  // and its three points counted in the language's plural form.
  const int32_t before = language.SetLanguage(1251);
  dialog.Fill();
  EXPECT_EQ(std::u16string(dialog.Engine().GetItem(1)->Key()), u"2. (3 точки)");
  language.SetLanguage(1252);
  dialog.Fill();
  EXPECT_EQ(std::u16string(dialog.Engine().GetItem(1)->Key()), u"2. (3 points)");
  language.SetLanguage(before);
  dialog.Fill();
  // Key holds the number and count, Text the group's own name.
  EXPECT_EQ(std::u16string(dialog.Engine().GetItem(1)->Text()), u"Home");
  testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
  runner.Run(dialog, "wait 100\n");
  // An untouched run leaves changed false, which is what lets the removal below drop the current
  // route's group.
  EXPECT_FALSE(dialog.changed);

  // Closed without a change: the current route's group goes and nothing is saved.
  RemoveCurrentRouteGroup(context, current, 1252);
  ASSERT_NE(context.savedRoutes, nullptr);
  EXPECT_EQ(std::u16string(jRouteList::GetName(context.savedRoutes)), u"Home");
  EXPECT_EQ(context.savedRoutes->next, nullptr);
  EXPECT_EQ(host.saves, 0);
}

TEST_F(RouteScreens, ARenamedCurrentGroupIsKept) {
  context.SetStart({55.5 * kRadiansPerDegree, 37.5 * kRadiansPerDegree}, kNoHeadingDeg);
  jRouteList* current = AddCurrentRouteGroup(context, 1252);
  ASSERT_NE(current, nullptr);
  CRouteDlg dialog(nullptr);
  dialog.listHead = &context.savedRoutes;
  dialog.Fill();
  // Since the first row is selected at Fill, OnTextEntered renames the current route's group, the
  // head of the list.
  ASSERT_NE(dialog.SelectedGroup(), nullptr);  // the first row is selected at the start
  dialog.OnTextEntered(u"Trip");
  EXPECT_TRUE(dialog.changed);
  // Once renamed, the group survives removal and stays at the head under its new name.
  RemoveCurrentRouteGroup(context, current, 1252);
  ASSERT_EQ(context.savedRoutes, current);
  EXPECT_EQ(std::u16string(jRouteList::GetName(current)), u"Trip");
}

TEST_F(RouteScreens, DeleteAsksAndRemovesTheGroup) {
  AddGroup(u"Work", {u"a"}, true, false);
  AddGroup(u"Home", {u"b"}, true, false);
  // Three fresh dialogs over the same list: the first only finds the delete step, the second taps
  // it and refuses, the third taps it and consents.
  CRouteDlg dialog(nullptr);
  dialog.listHead = &context.savedRoutes;
  dialog.Fill();
  host.answer = 2;
  const std::string remove = TapOn(dialog, u"delete");
  ASSERT_FALSE(remove.empty());
  CRouteDlg again(nullptr);
  again.listHead = &context.savedRoutes;
  again.Fill();
  testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
  runner.Run(again, "wait 100\n" + remove);
  // Exactly one question, naming Home, so finding the step asked nothing; the refusal leaves the
  // dialog unchanged.
  EXPECT_EQ(host.questions, (std::vector<std::u16string>{u"Delete <Home>?"}));
  EXPECT_FALSE(again.changed);
  host.answer = 1;
  CRouteDlg third(nullptr);
  third.listHead = &context.savedRoutes;
  third.Fill();
  testsupport::SkinDialogRunner runner3({kScreenWidth, kScreenHeight});
  runner3.Run(third, "wait 100\n" + remove);
  // Consent removes Home, leaving Work alone in the list and one row in the dialog.
  EXPECT_TRUE(third.changed);
  ASSERT_NE(context.savedRoutes, nullptr);
  EXPECT_EQ(std::u16string(jRouteList::GetName(context.savedRoutes)), u"Work");
  EXPECT_EQ(third.Engine().GetItemCount(), 1);
}

TEST_F(RouteScreens, MovingPointsChangesTheGroupAndItsStart) {
  // Button steps are found on a throwaway group before the real group is added.
  const std::string up = PointsButton(u"BtnUp");
  const std::string down = PointsButton(u"BtnDown");
  ASSERT_FALSE(up.empty());
  ASSERT_FALSE(down.empty());
  jRouteList* group = AddGroup(u"Trip", {u"a", u"b", u"c"}, true, true);
  // Each call runs a fresh points dialog with start and finish on. The keys move the selection
  // down from the first row, the button acts on the selected point, and changed tells whether the
  // order moved.
  const auto run = [&](const std::string& keys, const std::string& button) {
    CRPointsDlg dialog(nullptr);
    dialog.points = &group->points;
    dialog.startFlag = true;
    dialog.finishFlag = true;
    dialog.Fill();
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    runner.Run(dialog, "wait 100\n" + keys + button + "wait 100\n");
    return dialog.changed;
  };
  // "BtnUp" on the first point and "BtnDown" on the last change nothing.
  EXPECT_FALSE(run("", up));
  // Two downs reach the last of three rows.
  EXPECT_FALSE(run("key down\nkey down\n", down));
  EXPECT_EQ(Names(group->points), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  // The second point moved up becomes the start when the group is loaded.
  EXPECT_TRUE(run("key down\n", up));
  EXPECT_EQ(Names(group->points), (std::vector<std::u16string>{u"b", u"a", u"c"}));
  EXPECT_TRUE(run("key down\n", down));
  EXPECT_EQ(Names(group->points), (std::vector<std::u16string>{u"b", u"c", u"a"}));

  // Loaded with start and finish, the first point b (55.01°) becomes the start, the last point a
  // (55.0°) the finish, and c the single via point.
  LoadRouteGroup(context, *group, true);
  jGeoPoint start, finish;
  ASSERT_EQ(context.GetStart(&start), 1);
  ASSERT_EQ(context.GetFinish(&finish), 1);
  EXPECT_DOUBLE_EQ(start.latitude, 55.01 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(finish.latitude, 55.0 * kRadiansPerDegree);
  EXPECT_EQ(context.viaPointCount, 1);
}

// A one-point group without start or finish loads as one via point with no start and recentres the
// view on it. The view is first put at 54°, 36°, so finding 55°, 37° at the screen middle shows
// that the load moved it.
TEST_F(RouteScreens, AGroupOfOnePointIsCentred) {
  context.SetViewSize(kScreenWidth, kScreenHeight);
  context.SetTrueScale(true);
  const jGeoPoint elsewhere{54.0 * kRadiansPerDegree, 36.0 * kRadiansPerDegree};
  const jPoint anchor{kScreenWidth / 2, kScreenHeight / 2};
  context.SetView(10000.0, &elsewhere, &anchor);
  jRouteList* group = AddGroup(u"One", {u"a"}, false, false);
  LoadRouteGroup(context, *group, true);
  EXPECT_EQ(context.viaPointCount, 1);
  jGeoPoint start;
  EXPECT_EQ(context.GetStart(&start), 0);
  jGeoPoint centre;
  const jPoint middle{kScreenWidth / 2, kScreenHeight / 2};
  ASSERT_TRUE(context.ScreenToGeo(middle.x, middle.y, centre.latitude, centre.longitude));
  EXPECT_NEAR(centre.latitude, 55.0 * kRadiansPerDegree, 1e-6);
  EXPECT_NEAR(centre.longitude, 37.0 * kRadiansPerDegree, 1e-6);
}

}  // namespace

namespace {

// Names are listed as every list lists them: in Latin letters under the English interface, as
// they stand under the Russian one; the name itself is not changed.
TEST_F(RouteScreens, CyrillicNamesAreListedTransliteratedUnderTheEnglishCodePage) {
  jRouteList* group = AddGroup(u"Дача", {u"Речная", u"Лесная"}, true, true);
  // For each code page the group's row and the first point's row are read. Under 1252 both come
  // out transliterated, with every character below 0x80; under 1251 they stand as stored.
  for (const int codePage : {1252, 1251}) {
    SCOPED_TRACE(codePage);
    std::u16string groupRow, pointRow;
    ShowRoutesDialog(context, codePage, [&](CRouteDlg& dialog) {
      const int32_t rows = dialog.Engine().GetItemCount();
      // The group is read from the last row; the guard keeps an empty list from reading row -1.
      if (rows > 0) groupRow = dialog.Engine().GetItem(rows - 1)->Text();
      return 0;
    });
    CRPointsDlg points(nullptr);
    points.codePage = codePage;
    points.points = &group->points;
    points.Fill();
    pointRow = points.Engine().GetItem(0)->Text();
    if (codePage == 1252) {
      EXPECT_EQ(groupRow, u"Dacha");
      EXPECT_EQ(pointRow, u"Rechnaya");
      for (const std::u16string& row : {groupRow, pointRow}) {
        for (const char16_t c : row) EXPECT_LT(c, 0x80) << "transliterated";
      }
    } else {
      EXPECT_EQ(groupRow, u"Дача");
      EXPECT_EQ(pointRow, u"Речная");
    }
  }
  // Transliteration is only in the rows: the stored group and point names stay Cyrillic.
  EXPECT_EQ(std::u16string(jRouteList::GetName(group)), u"Дача");
  EXPECT_EQ(Names(group->points), (std::vector<std::u16string>{u"Речная", u"Лесная"}));
}

}  // namespace

}  // namespace route_screens_test
