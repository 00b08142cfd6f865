/*
 * Tests a singly linked list of named points whose newest node sits at the head. Push, Remove,
 * RemoveIf, Reverse and PrependList edit the chain directly and report positions or counts.
 * PushRecent keeps a list of recent destinations: a new point replaces any entry with the same
 * name at nearly the same place, goes to the head, and the list is then cut to ten. FailingHeap
 * makes engine allocations fail while it lives, to show which operations give up and what state
 * they leave behind.
 */
#include "engine/core/points/jPointList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace point_list_test {

// Walks head to tail and writes "<null>" for an unnamed node, so a test can compare a whole order,
// including nodes whose name was never set or could not be copied.
std::vector<std::u16string> Names(const jPointList& list) {
  std::vector<std::u16string> names;
  for (const jPointNode* node = list.Head(); node != nullptr; node = node->next) {
    names.emplace_back(node->name != nullptr ? node->Name() : u"<null>");
  }
  return names;
}

// Offsets the letter from 'A', so i from 0 to 11 gives "Point A" through "Point L": a unique name
// for each index.
std::u16string Numbered(int i) {
  return u"Point " + std::u16string(1, static_cast<char16_t>(u'A' + i));
}

TEST(PointList, PushPutsNewNodesAtTheHead) {
  jPointList list;
  list.Push(0.1, 0.2)->SetName(u"first");
  jPointNode* second = list.Push(0.3, 0.4);
  second->SetName(u"second");
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"second", u"first"}));
  EXPECT_EQ(list.Head(), second);
  EXPECT_DOUBLE_EQ(second->latitude, 0.3);
  EXPECT_DOUBLE_EQ(second->longitude, 0.4);
  EXPECT_DOUBLE_EQ(second->Position().latitude, 0.3);
  // A freshly pushed node starts with flag and pointClass at zero.
  EXPECT_EQ(second->flag, 0);
  EXPECT_EQ(second->pointClass, 0);
  EXPECT_EQ(list.Count(), 2);
}

TEST(PointList, RemoveReportsThePositionAndUnlinks) {
  jPointList list;
  jPointNode* c = list.Push(0, 0);
  c->SetName(u"c");
  jPointNode* b = list.Push(0, 0);
  b->SetName(u"b");
  jPointNode* a = list.Push(0, 0);
  a->SetName(u"a");

  jPointList other;
  jPointNode* stranger = other.Push(0, 0);
  // A node from another list and a null pointer both give -1, and this list is left as it was.
  EXPECT_EQ(list.Remove(stranger), -1);
  EXPECT_EQ(list.Remove(nullptr), -1);

  // The result is the node's index counted from the head. With a b c, b is at 1. After that, a is
  // at 0, and once a is gone c is the head and also at 0.
  EXPECT_EQ(list.Remove(b), 1);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"a", u"c"}));
  EXPECT_EQ(list.Remove(a), 0);
  EXPECT_EQ(list.Remove(c), 0);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(PointList, SetNameReplacesAndClears) {
  jPointList list;
  jPointNode* node = list.Push(0, 0);
  EXPECT_EQ(node->name, nullptr);
  ASSERT_TRUE(node->SetName(u"Москва"));
  EXPECT_EQ(node->Name(), u"Москва");
  // An empty view still stores a name, so an empty name stays distinct from no name; only a null
  // pointer, as below, frees it.
  ASSERT_TRUE(node->SetName(std::u16string_view(u"")));
  ASSERT_NE(node->name, nullptr);
  EXPECT_EQ(node->Name(), u"");
  node->SetName(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(node->name, nullptr);
}

TEST(PointList, ObjectMarksAreNamedByThreeNewlines) {
  jPointList list;
  jPointNode* mark = list.Push(0, 0);
  EXPECT_FALSE(mark->IsObjectMark());
  // The whole name must match: "\n\nx" shares two leading newlines with the mark and is still not
  // one.
  mark->SetName(kObjectMarkName);
  EXPECT_TRUE(mark->IsObjectMark());
  mark->SetName(u"\n\nx");
  EXPECT_FALSE(mark->IsObjectMark());
}

TEST(PointList, RemoveIfAndReverseAndPrepend) {
  jPointList list;
  for (int i = 0; i < 5; ++i) list.Push(0, 0)->SetName(Numbered(i));
  // Head first: E D C B A.
  EXPECT_EQ(list.RemoveIf([](const jPointNode* n) {
    return n->Name() == u"Point B" || n->Name() == u"Point E";
  }),
            2);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Point D", u"Point C", u"Point A"}));
  list.Reverse();
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Point A", u"Point C", u"Point D"}));

  jPointList front;
  front.Push(0, 0)->SetName(u"y");
  front.Push(0, 0)->SetName(u"x");
  // PrependList takes the other list as an rvalue and empties it. Its nodes go ahead of the old
  // head in their own order: x y, then A C D.
  list.PrependList(std::move(front));
  EXPECT_TRUE(front.IsEmpty());
  EXPECT_EQ(Names(list),
            (std::vector<std::u16string>{u"x", u"y", u"Point A", u"Point C", u"Point D"}));
}

TEST(PointListPushRecent, SameDestinationTwiceLeavesOneEntryAtTheHead) {
  jPointList list;
  ASSERT_TRUE(list.PushRecent(1.0, 2.0, u"Home"));
  ASSERT_TRUE(list.PushRecent(0.5, 0.5, u"Work"));
  // Within 3e-5 radians of the first push: the same place.
  ASSERT_TRUE(list.PushRecent(1.0 + 3e-5, 2.0, u"Home"));
  // The older Home is unlinked rather than kept, so the count stays two and the head carries the
  // newest coordinates.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Home", u"Work"}));
  EXPECT_DOUBLE_EQ(list.Head()->latitude, 1.0 + 3e-5);
}

TEST(PointListPushRecent, KeepsEntriesThatDifferInNameOrPlace) {
  struct Case {
    const char* label;
    double latitude;
    const char16_t* name;
  };
  // Each case differs from the first push in one way only. Name matching is case-sensitive, 4e-5
  // radians is outside the same-place tolerance while 3e-5 is inside, and a null name never
  // matches a named entry.
  const Case cases[] = {
      {"same place, name differs in case", 1.0, u"home"},
      {"same place, other name", 1.0, u"Garage"},
      {"same name, 4e-5 radians away", 1.0 + 4e-5, u"Home"},
      {"same place, no name", 1.0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jPointList list;
    list.PushRecent(1.0, 2.0, u"Home");
    list.PushRecent(c.latitude, 2.0, c.name);
    EXPECT_EQ(list.Count(), 2);
  }
}

TEST(PointListPushRecent, UnnamedDuplicatesCollapse) {
  jPointList list;
  // Two null names at the same place do match, so the second push replaces the first.
  list.PushRecent(1.0, 2.0, nullptr);
  list.PushRecent(1.0, 2.0, nullptr);
  EXPECT_EQ(list.Count(), 1);
}

TEST(PointListPushRecent, TwelveDestinationsLeaveTheTenNewest) {
  jPointList list;
  // Each push puts its point at the head and then cuts the list to ten, so the two oldest (A and
  // B, i = 0 and 1) fall off. The list ends L down to C.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(list.PushRecent(0.01 * i, 0.0, Numbered(i).c_str()));
  std::vector<std::u16string> expected;
  for (int i = 11; i >= 2; --i) expected.push_back(Numbered(i));
  EXPECT_EQ(Names(list), expected);
}

TEST(PointListPushRecent, DuplicateBehindTheLimitIsDroppedNotCounted) {
  // A list that grew longer than the limit by other means: the duplicate is removed wherever it
  // is, and the cut still leaves ten.
  jPointList list;
  // Push applies no limit, so the list reaches 13 nodes: Old at the tail, then A through L.
  list.Push(1.0, 1.0)->SetName(u"Old");
  for (int i = 0; i < 12; ++i) list.Push(0.01 * i, 0.0)->SetName(Numbered(i));
  ASSERT_EQ(list.Count(), 13);
  list.PushRecent(0.11, 0.0, Numbered(11).c_str());  // the current head again
  std::vector<std::u16string> expected;
  // The old L is removed and the new L goes to the head. The cut to ten then drops Old, A and B
  // together, which leaves L down to C.
  for (int i = 11; i >= 2; --i) expected.push_back(Numbered(i));
  EXPECT_EQ(Names(list), expected);
}

// Makes the engine heap fail while it lives; the failures' log lines go to a temporary program
// folder.
class FailingHeap {
 public:
  // The predicate receives each requested allocation size and returns true to fail that
  // allocation.
  explicit FailingHeap(std::function<bool(uint32_t)> fail) : m_failures(std::move(fail)) {}
  ~FailingHeap() {
    // Stops the failures before resetting the out-of-memory flag, so later tests start with a
    // working heap.
    m_failures.Stop();
    SetOutOfMemoryFlag(0);
  }

 private:
  // Declared before m_failures, so the program folder exists before failures begin logging and
  // outlives them on destruction.
  testsupport::ScopedProgramFolder m_folder;
  testsupport::HeapFailures m_failures;
};

TEST(PointList, AllocationFailuresLeaveTheNodeOut) {
  jPointList list;
  list.Push(0.1, 0.2)->SetName(u"kept");
  {
    // With every allocation failing, Push returns null and PushRecent returns false, and neither
    // adds a node.
    FailingHeap heap([](uint32_t) { return true; });
    EXPECT_EQ(list.Push(0.3, 0.4), nullptr);
    EXPECT_FALSE(list.PushRecent(0.3, 0.4, u"new"));
    // A name that cannot be copied leaves the node unnamed rather than with the old name.
    EXPECT_FALSE(list.Head()->SetName(u"renamed"));
    EXPECT_EQ(list.Head()->name, nullptr);
  }
  // The node pushed before the scope is still the only one, now unnamed.
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"<null>"});
}

TEST(PointList, PushRecentWithoutRoomForTheNameStillPushes) {
  jPointList list;
  list.PushRecent(1.0, 2.0, u"Home");
  {
    // Nodes and names differ in size: fail only the name's copy.
    FailingHeap heap([](uint32_t size) { return size != sizeof(jPointNode); });
    // Only the name's copy fails, so PushRecent still succeeds and returns true. The unnamed node
    // is not treated as a match for the named Home.
    ASSERT_TRUE(list.PushRecent(1.0, 2.0, u"Home"));
  }
  // The new head is unnamed and the named entry is not its duplicate.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"<null>", u"Home"}));
}

}  // namespace point_list_test
