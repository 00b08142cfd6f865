/*
 * Checks how a model file name is built from a map file name: whatever follows the last dot
 * becomes DC3, or .DC3 is appended when there is no dot, and null or overlong names are refused.
 */
#include "relief3d/models/ModelFileName.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace relief3d {
namespace {

TEST(ModelFileName, DC3ReplacesWhatFollowsTheLastDot) {
  struct Case {
    const char16_t* map;
    const char16_t* model;
  };
  const Case cases[] = {
      {u"x.dcm", u"x.DC3"},
      {u"x.dcm.zip", u"x.dcm.DC3"},
      {u"maps/x", u"maps/x.DC3"},
      {u"maps.v2/city", u"maps.DC3"},  // the last dot may lie in a folder name
      {u"a.b.c", u"a.b.DC3"},
      {u"noext", u"noext.DC3"},
      {u"x.", u"x.DC3"},
  };
  for (const Case& c : cases) {
    std::u16string model;
    ASSERT_TRUE(ModelFileNameOf(c.map, model)) << platform::Utf16ToUtf8(c.map);
    EXPECT_EQ(model, c.model) << platform::Utf16ToUtf8(c.map);
  }
  // Starts non-empty so the refusals below can show that the output is left untouched.
  std::u16string model = u"kept";
  EXPECT_FALSE(ModelFileNameOf(nullptr, model));
  const std::u16string tooLong(256, u'a');
  EXPECT_FALSE(ModelFileNameOf(tooLong.c_str(), model));
  EXPECT_EQ(model, u"kept");
  // 254 characters are accepted and 256 refused; 255 is not checked here.
  const std::u16string longest(254, u'a');
  EXPECT_TRUE(ModelFileNameOf(longest.c_str(), model));
}

}  // namespace
}  // namespace relief3d
