/*
 * Checks how list points are drawn: a point's name selects its symbol glyph and label, points
 * beyond the view widened by a margin draw nothing, and marks, flagged bookmarks and saved route
 * groups all get labels. Each test traces drawn texts through a MapTextSetup, and DrawnTexts
 * requires every traced text to be magenta with a halo.
 */
#include "engine/draw/jPointListDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/geometry/PointScale.h"
#include "engine/draw/route/jRouteList.h"
#include "tests/support/contexts/MapTextSetup.h"

namespace point_list_drawing_test {

constexpr ColorRef kMagenta = 0xFF00FF;

// Places points by screen position, so each test knows where a node falls relative to the 240-wide
// view.
jGeoPoint GeoAt(const jDrawContext& context, double x, double y) {
  jGeoPoint point;
  context.ScreenToGeo(x, y, point.latitude, point.longitude);
  return point;
}

struct Drawn {
  std::u16string face;
  std::u16string text;
  double size;
};

std::vector<Drawn> DrawnTexts(const testsupport::MapTextSetup& setup) {
  std::vector<Drawn> drawn;
  for (const jTextTraceEntry& entry : setup.Texts()) {
    EXPECT_EQ(entry.color, kMagenta) << std::string(entry.text.begin(), entry.text.end());
    EXPECT_TRUE(entry.halo);
    drawn.push_back({entry.face, entry.text, entry.size});
  }
  return drawn;
}

TEST(ListPoints, GlyphAndLabelByName) {
  testsupport::MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  // s turns point sizes into the context's drawing units; the size check at the end uses it.
  const double s = PointScaleMm(context);
  struct Case {
    std::u16string name;
    std::vector<std::u16string> faces;
    std::vector<std::u16string> texts;
  } cases[] = {
      {u"Home", {u"S52-C", u"Tahoma"}, {u",", u"Home"}},
      {u"S52-4:12:65|Fuel", {u"S52-4", u"Tahoma"}, {u"A", u"Fuel"}},
      {u"S52-4:12:65|", {u"S52-4"}, {u"A"}},
      {u"no colons|label", {}, {}},
      {u"S52-4:x:65|label", {}, {}},
  };
  // A plain name gives the "," glyph in S52-C and then the name. A "face:n:n|label" name gives
  // that face's "A" glyph, plus the label if it is not empty. A name with no colons, or with a
  // non-numeric field, draws nothing.
  for (const Case& c : cases) {
    setup.ClearTexts();
    jPointNode node;
    const jGeoPoint at = GeoAt(context, 120.0, 160.0);
    node.Init(at.latitude, at.longitude);
    node.SetName(c.name);
    DrawListPoint(context, setup.Dc(), node);
    node.FreeName();
    std::vector<std::u16string> faces;
    std::vector<std::u16string> texts;
    for (const Drawn& d : DrawnTexts(setup)) {
      faces.push_back(d.face);
      texts.push_back(d.text);
    }
    std::string label(c.name.begin(), c.name.end());
    EXPECT_EQ(texts, c.texts) << label;
    ASSERT_EQ(faces.size(), c.faces.size()) << label;
    // The symbol face is the one named; the label's is the interface face.
    if (!faces.empty()) {
      EXPECT_EQ(faces.front(), c.faces.front()) << label;
    }
  }
  // Sizes: the plain glyph at 90 points.
  setup.ClearTexts();
  jPointNode node;
  const jGeoPoint at = GeoAt(context, 120.0, 160.0);
  node.Init(at.latitude, at.longitude);
  node.SetName(u"P");
  DrawListPoint(context, setup.Dc(), node);
  node.FreeName();
  ASSERT_FALSE(setup.Texts().empty());
  // With s = 1, the expected size is 90 × 1.02 + 2 = 93.8, within a tolerance of 1.
  EXPECT_NEAR(setup.Texts()[0].size, 90.0 * s * 1.02 + 2.0, 1.0);
}

TEST(ListPoints, OutsideTheWidenedViewNothingIsDrawn) {
  testsupport::MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  // Each x lies 3 beyond the margin on either side: left of zero, or past the 240 width.
  const double margin = 6.0 * PointScaleMm(context);
  for (const double x : {-margin - 3.0, 240.0 + margin + 3.0}) {
    jPointNode node;
    const jGeoPoint at = GeoAt(context, x, 160.0);
    node.Init(at.latitude, at.longitude);
    DrawListPoint(context, setup.Dc(), node);
  }
  EXPECT_TRUE(setup.Texts().empty());
}

TEST(ListPoints, MarksFlaggedBookmarksAndEverySavedRouteGroup) {
  testsupport::MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  const jGeoPoint at = GeoAt(context, 100.0, 100.0);
  context.Marks().Push(at.latitude, at.longitude)->SetName(u"Mark");
  context.Bookmarks().Push(at.latitude, at.longitude)->SetName(u"Hidden");
  jPointNode* shown = context.Bookmarks().Push(at.latitude, at.longitude);
  shown->SetName(u"Shown");
  shown->flag = 1;
  DrawPointLists(context, setup.Dc());

  jRouteList::AddFromRoute(context.savedRoutes, nullptr, &at, nullptr, nullptr, 0, u"G1");
  jRouteList::AddFromRoute(context.flaggedRoutes, nullptr, nullptr, &at, nullptr, 0, u"G2");
  context.DrawSavedRoutes(setup.Dc());
  std::vector<std::u16string> labels;
  for (const Drawn& d : DrawnTexts(setup)) {
    // Single-character texts are glyphs; only the labels are kept.
    if (d.text.size() > 1) labels.push_back(d.text);
  }
  // "Hidden" is missing because its bookmark flag was left at zero.
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Mark", u"Shown", u"Finish", u"Start"}));
}

}  // namespace point_list_drawing_test
