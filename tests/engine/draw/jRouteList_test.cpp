#include "engine/draw/jRouteList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/jAlloc.h"

#include "tests/support/HeadlessDrawContext.h"
#include "tests/support/TempFolder.h"

namespace {

// A group with a name and two points, as the routing layer makes them.
jRouteList* NewGroup(const char16_t* name) {
  auto* group = new jRouteList;
  jPointNode* node = nullptr;
  EXPECT_TRUE(group->points.Push(0.96, 0.65) != nullptr);
  EXPECT_TRUE((node = group->points.Push(0.97, 0.66)) != nullptr);
  node->SetName(u"Finish");
  const std::u16string_view text(name);
  group->name = static_cast<char16_t*>(
      jAlloc(static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)), __FILE__, __LINE__));
  text.copy(group->name, text.size());
  group->name[text.size()] = 0;
  return group;
}

// head -> groups[0] -> groups[1] -> ...
jRouteList* Link(const std::vector<jRouteList*>& groups) {
  for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i]->next = groups[i + 1];
  return groups.empty() ? nullptr : groups.front();
}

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
  EXPECT_EQ(RemoveRouteGroup(head, stranger), -1);
  EXPECT_EQ(stranger->points.Count(), 2);
  EXPECT_NE(stranger->name, nullptr);
  jRouteList* none = nullptr;
  EXPECT_EQ(RemoveRouteGroup(none, stranger), -1);
  EXPECT_EQ(RemoveRouteGroup(head, nullptr), -1);
  delete stranger;

  FreeRouteList(head);
  EXPECT_EQ(head, nullptr);
}

TEST(RouteGroups, ReleaseFreesTheNameAndEveryPoint) {
  jRouteList* group = NewGroup(u"trip");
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
  context->FreeSavedRoutes();
  EXPECT_EQ(context->savedRoutes, nullptr);
  EXPECT_EQ(context->flaggedRoutes, nullptr);
  // What is left at the end goes with the context (the sanitizer build checks for leaks).
  context->savedRoutes = Link({NewGroup(u"d")});
  context.reset();
}

}  // namespace
