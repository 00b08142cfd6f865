/*
 * Exercises the singly linked list of named route groups: building groups by hand or from a
 * route's ends and via points, removing and freeing them, and writing and reading them as a text
 * file. Each group owns a name taken from jAlloc and a list of points. Groups chain through next
 * from a head pointer, which the list functions take by reference and update. Save writes a header
 * line with a code page, then a '#' line for each group followed by its point lines, with
 * coordinates in degrees. Load rebuilds the same order and keeps a copy of damaged input as
 * routes.dat.bad.
 */
#include "engine/draw/route/jRouteList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/jAlloc.h"
#include "platform/files/File.h"

#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

// A group with a name and two points, as the routing layer makes them.
jRouteList* NewGroup(const char16_t* name) {
  // Push puts each new point at the head of the list, so the second point (0.97, named Finish) is
  // read first and the unnamed first point follows it; the expected file text and point names
  // below depend on this order.
  auto* group = new jRouteList;
  jPointNode* node = nullptr;
  EXPECT_TRUE(group->points.Push(0.96, 0.65) != nullptr);
  EXPECT_TRUE((node = group->points.Push(0.97, 0.66)) != nullptr);
  node->SetName(u"Finish");
  const std::u16string_view text(name);
  // The buffer holds the characters plus a terminating zero, e.g. "trip" takes 5 *
  // sizeof(char16_t) = 10 bytes; copy writes no terminator, so the next steps add it.
  group->name = static_cast<char16_t*>(
      jAlloc(static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)), __FILE__, __LINE__));
  text.copy(group->name, text.size());
  group->name[text.size()] = 0;
  return group;
}

// head -> groups[0] -> groups[1] -> ...
jRouteList* Link(const std::vector<jRouteList*>& groups) {
  // Writing i + 1 < size keeps an empty vector from underflowing the unsigned bound; the last
  // group's next is not touched here.
  for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i]->next = groups[i + 1];
  return groups.empty() ? nullptr : groups.front();
}

// RemoveRouteGroup returns the zero-based position the group has at the time of the call and
// relinks around it: c is at 2 in a-b-c-d, then a at 0 moves head to b, then d is at 1 in b-d. The
// test deletes none of the removed groups itself.
TEST(RouteGroups, RemoveReportsThePositionAndRelinks) {
  jRouteList* a = NewGroup(u"a");
  jRouteList* b = NewGroup(u"b");
  jRouteList* c = NewGroup(u"c");
  jRouteList* d = NewGroup(u"d");
  jRouteList* head = Link({a, b, c, d});

  EXPECT_EQ(RemoveRouteGroup(head, c), 2);
  EXPECT_EQ(head, a);
  EXPECT_EQ(b->next, d);
  EXPECT_EQ(RemoveRouteGroup(head, a), 0);
  EXPECT_EQ(head, b);
  EXPECT_EQ(RemoveRouteGroup(head, d), 1);
  EXPECT_EQ(b->next, nullptr);

  // A group of another list is left alone (and freed by its owner here).
  jRouteList* stranger = NewGroup(u"x");
  // A group not on the list, a null head or a null group gives -1 and leaves the group's points
  // and name as they were.
  EXPECT_EQ(RemoveRouteGroup(head, stranger), -1);
  EXPECT_EQ(stranger->points.Count(), 2);
  EXPECT_NE(stranger->name, nullptr);
  jRouteList* none = nullptr;
  EXPECT_EQ(RemoveRouteGroup(none, stranger), -1);
  EXPECT_EQ(RemoveRouteGroup(head, nullptr), -1);
  delete stranger;

  // FreeRouteList takes the head by reference and sets it to null after freeing the chain.
  FreeRouteList(head);
  EXPECT_EQ(head, nullptr);
}

TEST(RouteGroups, ReleaseFreesTheNameAndEveryPoint) {
  jRouteList* group = NewGroup(u"trip");
  // ReleaseRouteGroup empties the group but leaves the object itself, which delete frees
  // afterwards; it accepts an already released group and a null pointer.
  ReleaseRouteGroup(group);
  EXPECT_EQ(group->name, nullptr);
  EXPECT_TRUE(group->points.IsEmpty());
  ReleaseRouteGroup(group);  // twice is harmless
  ReleaseRouteGroup(nullptr);
  delete group;
}

TEST(RouteGroups, TheDrawContextReleasesBothLists) {
  testsupport::ScopedProgramFolder folder;
  auto context = std::make_unique<testsupport::HeadlessDrawContext>();
  context->savedRoutes = Link({NewGroup(u"a"), NewGroup(u"b")});
  context->flaggedRoutes = Link({NewGroup(u"c")});
  // One call frees both savedRoutes and flaggedRoutes and sets each pointer to null.
  context->FreeSavedRoutes();
  EXPECT_EQ(context->savedRoutes, nullptr);
  EXPECT_EQ(context->flaggedRoutes, nullptr);
  // What is left at the end goes with the context (the sanitizer build checks for leaks).
  context->savedRoutes = Link({NewGroup(u"d")});
  context.reset();
}

// ---- Making groups ----

std::vector<std::u16string> PointNames(const jRouteList* group) {
  std::vector<std::u16string> names;
  for (const jPointNode* node = group->points.Head(); node != nullptr; node = node->next) {
    names.emplace_back(node->Name());
  }
  return names;
}

std::vector<std::u16string> GroupNames(const jRouteList* head) {
  std::vector<std::u16string> names;
  for (const jRouteList* group = head; group != nullptr; group = group->next) {
    names.emplace_back(jRouteList::GetName(group));
  }
  return names;
}

// AddFromRoute lays out points from the start, through the via points in the order given, to the
// finish, and sets withStart or withFinish only for an end that is passed. A new group goes to the
// front of the list, which is why the named group is last after the second call.
TEST(RouteGroups, AddFromRouteReadsFromTheStartAndFlagsOnlyTheEndsItHas) {
  jRouteList* head = nullptr;
  const jGeoPoint finish{0.9, 0.6};
  const jGeoPoint start{0.8, 0.5};
  const jGeoPoint via[2] = {{0.81, 0.51}, {0.82, 0.52}};
  jRouteList* whole = jRouteList::AddFromRoute(head, nullptr, &finish, &start, via, 2, u"Trip");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(head, whole);
  EXPECT_EQ(PointNames(whole),
            (std::vector<std::u16string>{u"Start", u"Point", u"Point", u"Finish"}));
  EXPECT_EQ(whole->points.Head()->latitude, 0.8);
  EXPECT_EQ(whole->points.Head()->next->latitude, 0.81);
  EXPECT_EQ(whole->withStart, 1);
  EXPECT_EQ(whole->withFinish, 1);

  jRouteList* noFinish =
      jRouteList::AddFromRoute(head, nullptr, nullptr, &start, nullptr, 0, nullptr);
  ASSERT_NE(noFinish, nullptr);
  EXPECT_EQ(PointNames(noFinish), (std::vector<std::u16string>{u"Start"}));
  EXPECT_EQ(noFinish->withStart, 1);
  EXPECT_EQ(noFinish->withFinish, 0);
  // Unnamed: the local time, "YYYY-MM-DD hh:mm".
  const std::u16string stamp = jRouteList::GetName(noFinish);
  EXPECT_EQ(stamp.size(), 16u);
  EXPECT_EQ(stamp[4], u'-');
  EXPECT_EQ(stamp[13], u':');
  EXPECT_EQ(GroupNames(head).back(), u"Trip");

  // With a null name the copy is named "..." and gets the same points in the same order.
  jRouteList* copy = jRouteList::CopyGroup(head, whole, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(jRouteList::GetName(copy)), u"...");
  EXPECT_EQ(PointNames(copy), PointNames(whole));
  jRouteList::SetName(copy, u"Copy");
  EXPECT_EQ(std::u16string(jRouteList::GetName(copy)), u"Copy");
  // AddPoint, like Push, puts the new point first.
  EXPECT_NE(jRouteList::AddPoint(copy, {0.1, 0.1}, u"Here"), nullptr);
  EXPECT_EQ(PointNames(copy).front(), u"Here");
  FreeRouteList(head);
}

// ---- routes.dat ----

class RouteListFile : public ::testing::Test {
 protected:
  // Each test leaves its lists in head and loaded, so they are freed here even when an assertion
  // ends the test early.
  void TearDown() override {
    FreeRouteList(head);
    FreeRouteList(loaded);
  }
  // Writes the given text as routes.dat in the temporary folder and returns the path for Load.
  std::u16string Write(const std::string& text) {
    const std::u16string path = folder.File(u"routes.dat");
    EXPECT_TRUE(platform::WriteFileAtomically(path, text));
    return path;
  }
  std::string Read() {
    std::string text;
    EXPECT_TRUE(platform::ReadWholeFile(folder.File(u"routes.dat"), text));
    return text;
  }
  testsupport::TempFolder folder;
  jRouteList* head = nullptr;
  jRouteList* loaded = nullptr;
};

TEST_F(RouteListFile, GroupsAndPointsKeepTheirOrderThroughSaveAndLoad) {
  head = Link({NewGroup(u"A"), NewGroup(u"B")});
  head->withStart = 1;
  head->next->withFinish = 1;
  const std::u16string path = folder.File(u"routes.dat");
  // Coordinates are saved in degrees with eight decimals: 0.97 rad * 180 / pi = 55.57690613. Each
  // group line joins '#' and the name, withStart and withFinish with '|'.
  ASSERT_EQ(jRouteList::Save(path, head, 1252), 1);
  EXPECT_EQ(Read(),
            "1|router|1252\n"
            "#A|1|0\nFinish|55.57690613|37.81521448\n...|55.00394833|37.24225668\n"
            "#B|0|1\nFinish|55.57690613|37.81521448\n...|55.00394833|37.24225668\n");
  ASSERT_EQ(jRouteList::Load(path, loaded), 1);
  EXPECT_EQ(GroupNames(loaded), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_EQ(PointNames(loaded), (std::vector<std::u16string>{u"Finish", u"..."}));
  // Near, not equal: the value went through degrees rounded to eight decimals.
  EXPECT_NEAR(loaded->points.Head()->latitude, 0.97, 1e-9);
  EXPECT_EQ(loaded->withStart, 1);
  EXPECT_EQ(loaded->next->withFinish, 1);
}

TEST_F(RouteListFile, CyrillicNamesIn1251AndInUtf8) {
  head = Link({NewGroup(u"Дом")});
  head->points.Head()->SetName(u"Работа");
  // The header records the code page actually written, so Load decodes both files to the same
  // names.
  for (const int codePage : {1251, 1252}) {
    ASSERT_EQ(jRouteList::Save(folder.File(u"routes.dat"), head, codePage), 1);
    const std::string text = Read();
    // 1252 cannot hold the names: the file is written in UTF-8 and says so.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              codePage == 1251 ? "1|router|1251" : "1|router|65001");
    FreeRouteList(loaded);
    ASSERT_EQ(jRouteList::Load(folder.File(u"routes.dat"), loaded), 1);
    EXPECT_EQ(GroupNames(loaded), (std::vector<std::u16string>{u"Дом"}));
    EXPECT_EQ(PointNames(loaded).front(), u"Работа");
  }
}

// result is what Load returns, groups and points are the names and point counts it leaves in
// loaded, and kept says whether routes.dat.bad exists afterwards holding the exact input. A
// header-only file loads as 1 with no copy. A wrong version or kind, a missing code page or an
// empty file gives 0 with a copy. Files that load but lose lines give 1 and still leave a copy.
TEST_F(RouteListFile, ReadingRules) {
  struct Case {
    const char* text;
    int result;
    std::vector<std::u16string> groups;
    std::vector<size_t> points;
    bool kept;  // damaged: a copy stays as routes.dat.bad
  } cases[] = {
      {"1|router|1251\n", 1, {}, {}, false},
      {"2|router|1251\n#A|0|0\n", 0, {}, {}, true},
      {"1|kind|1251\n#A|0|0\n", 0, {}, {}, true},
      {"1|router|\n", 0, {}, {}, true},
      {"", 0, {}, {}, true},
      // Points before the first group are ignored; a group line without a bar takes the rest
      // as its name; one bar only drops the group with its points.
      {"1|router|1252\nP|1|2\n#Whole name\nP|1|2\n#Half|1\nP|1|2\n#C|0|7\nQ|3|4\n", 1,
       {u"Whole name", u"C"}, {1, 1}, true},
      // Bad positions drop their line only.
      {"1|router|1252\n#A|0|0\nP|91|2\nP|nan|2\nP|1|181\nP|x|y\nP|1|2\n", 1, {u"A"}, {1}, true},
  };
  const std::u16string bad = folder.File(u"routes.dat.bad");
  for (const Case& c : cases) {
    FreeRouteList(loaded);
    // The copy left by the previous case is removed first, so each kept check sees only its own
    // case.
    platform::RemoveFile(bad);
    EXPECT_EQ(jRouteList::Load(Write(c.text), loaded), c.result) << c.text;
    EXPECT_EQ(GroupNames(loaded), c.groups) << c.text;
    std::vector<size_t> counts;
    for (const jRouteList* g = loaded; g != nullptr; g = g->next) {
      counts.push_back(static_cast<size_t>(g->points.Count()));
    }
    EXPECT_EQ(counts, c.points) << c.text;
    std::string kept;
    EXPECT_EQ(platform::ReadWholeFile(bad, kept), c.kept) << c.text;
    if (c.kept) {
      EXPECT_EQ(kept, c.text);
    }
  }
  FreeRouteList(loaded);
  // A file that does not exist loads as 0.
  EXPECT_EQ(jRouteList::Load(folder.File(u"none.dat"), loaded), 0);
}

// Save turns a '|' or a line break in a name into a space and puts a space before a leading '#',
// so "a|b" comes back as "a b" and "#tag\nx" as " #tag x".
TEST_F(RouteListFile, NamesThatWouldBreakALineAreWrittenSafely) {
  head = Link({NewGroup(u"a|b")});
  head->points.Head()->SetName(u"#tag\nx");
  ASSERT_EQ(jRouteList::Save(folder.File(u"routes.dat"), head, 1252), 1);
  ASSERT_EQ(jRouteList::Load(folder.File(u"routes.dat"), loaded), 1);
  EXPECT_EQ(GroupNames(loaded), (std::vector<std::u16string>{u"a b"}));
  EXPECT_EQ(PointNames(loaded).front(), u" #tag x");
}

}  // namespace
