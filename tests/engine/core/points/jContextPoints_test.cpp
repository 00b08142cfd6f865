/*
 * Checks the mark and bookmark lists a context keeps, and the file round trip of its bookmarks.
 * Each test uses a HeadlessContext, plus a FakeClock created first where names depend on the time.
 * Lists are compared through NamesOf, which joins the node names head first, each followed by ';'.
 */
#include <gtest/gtest.h>

#include "engine/core/jContext.h"
#include "engine/core/points/jPointListFile.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

// Unnamed nodes show as kUnnamedPointText, which the expected strings below spell as '...'.
std::u16string NamesOf(const jPointList& list) {
  std::u16string names;
  for (const jPointNode* n = list.Head(); n != nullptr; n = n->next) {
    names += n->name == nullptr ? std::u16string(kUnnamedPointText) : std::u16string(n->Name());
    names += u';';
  }
  return names;
}

}  // namespace

// The chart pointers are opaque values that the test never dereferences. RemoveObjectMarks reports
// whether anything was removed. A null chart removes the object marks of every chart and leaves
// the plain marks, newest at the head.
TEST(ContextPoints, ObjectMarksAreRemovedPerChartOrAll) {
  testsupport::HeadlessContext context;
  auto* chartA = reinterpret_cast<jChart*>(0x1000);
  auto* chartB = reinterpret_cast<jChart*>(0x2000);
  context.AddMark(0.1, 0.2, u"Home");
  ASSERT_NE(context.AddMarkObject(chartA, 7), nullptr);
  ASSERT_NE(context.AddMarkObject(chartB, 9), nullptr);
  context.AddMark(0.3, 0.4, nullptr);

  EXPECT_TRUE(context.RemoveObjectMarks(chartA));
  EXPECT_EQ(context.Marks().Count(), 3);
  EXPECT_FALSE(context.RemoveObjectMarks(chartA));
  EXPECT_TRUE(context.RemoveObjectMarks(nullptr));
  EXPECT_EQ(NamesOf(context.Marks()), u"...;Home;");
}

// A set flag on a bookmark counts as a mark, so ClearMarks has work to do: it clears the flag but
// keeps the bookmark in its own list.
TEST(ContextPoints, ClearMarksAlsoUnflagsBookmarks) {
  testsupport::HeadlessContext context;
  EXPECT_FALSE(context.HasMarks());
  EXPECT_FALSE(context.ClearMarks());
  jPointNode* bookmark = context.AddBookmark(0.5, 0.6);
  ASSERT_NE(bookmark, nullptr);
  EXPECT_FALSE(context.HasMarks());
  bookmark->flag = 1;
  EXPECT_TRUE(context.HasMarks());
  EXPECT_TRUE(context.ClearMarks());
  EXPECT_EQ(bookmark->flag, 0);
  EXPECT_EQ(context.Bookmarks().Count(), 1);
  EXPECT_FALSE(context.HasMarks());
}

// The name is the clock's local date and time, as zero-padded year-month-day
// hours:minutes:seconds.
TEST(ContextPoints, BookmarkIsNamedByLocalDateAndTime) {
  testsupport::FakeClock clock({2026, 7, 4, 8, 5, 9, 0, 6});
  testsupport::HeadlessContext context;
  context.AddBookmark(0.5, 0.6);
  EXPECT_EQ(NamesOf(context.Bookmarks()), u"2026-07-04 08:05:09;");
}

// Bookmarks added later sit at the head, and saving then loading keeps that order. A missing file
// still loads with result 1, while saving into a folder that does not exist returns 0.
TEST(ContextPoints, PointListFilesRoundTripThroughTheContext) {
  testsupport::TempFolder folder;
  const auto path = folder.File(kBookmarksFileName);
  {
    testsupport::HeadlessContext context;
    context.AddBookmark(0.9, 0.1)->SetName(u"Дача");
    context.AddBookmark(0.7, 0.2)->SetName(u"Work");
    ASSERT_EQ(context.SaveBookmarks(path), 1);
  }
  testsupport::HeadlessContext context;
  EXPECT_EQ(context.LoadBookmarks(folder.File(u"missing.dat")), 1);
  EXPECT_EQ(context.LoadBookmarks(path), 1);
  EXPECT_EQ(NamesOf(context.Bookmarks()), u"Work;Дача;");
  EXPECT_EQ(context.SaveFavorites(folder.File(u"no/folder/bmfavorites.dat")), 0);
}
