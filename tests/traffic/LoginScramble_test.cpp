#include "traffic/LoginScramble.h"

#include <gtest/gtest.h>

namespace traffic {
namespace {

TEST(LoginScrambleTest, RoundTripsAndFixedForm) {
  std::u16string stored = ScrambleLogin(u"user", u"pa|ss", kDefaultLoginKey);
  // 'u' ^ 't' = 0x01, 's' ^ 'o' = 0x1c.
  EXPECT_EQ(stored.substr(0, 4), u"011c");
  EXPECT_EQ(stored.size(), 2u * (4 + 1 + 5));
  std::u16string password = UnscrambleLogin(stored, kDefaultLoginKey);
  EXPECT_EQ(stored, u"user");
  EXPECT_EQ(password, u"pa|ss");

  // Without a password neither the bar nor the password is written.
  stored = ScrambleLogin(u"only", u"", kDefaultLoginKey);
  EXPECT_EQ(stored.size(), 8u);
  EXPECT_EQ(UnscrambleLogin(stored, kDefaultLoginKey), u"");
  EXPECT_EQ(stored, u"only");

  // An empty key is the three-letter one.
  stored = ScrambleLogin(u"ab", u"c", u"");
  EXPECT_EQ(stored, ScrambleLogin(u"ab", u"c", kEmptyLoginKey));
  EXPECT_EQ(UnscrambleLogin(stored, u""), u"c");
}

TEST(LoginScrambleTest, EdgeCases) {
  std::u16string stored;
  EXPECT_EQ(UnscrambleLogin(stored, kDefaultLoginKey), u"");
  EXPECT_EQ(stored, u"");

  // A leading bar stays in the login; the password is empty.
  std::u16string leading = ScrambleLogin(u"|abc", u"", kDefaultLoginKey);
  EXPECT_EQ(UnscrambleLogin(leading, kDefaultLoginKey), u"");
  EXPECT_EQ(leading, u"|abc");

  // An odd length: the last digit is ignored.
  std::u16string odd = ScrambleLogin(u"xy", u"", kDefaultLoginKey) + u"7";
  UnscrambleLogin(odd, kDefaultLoginKey);
  EXPECT_EQ(odd, u"xy");

  // Only the first 255 stored characters count (127 characters decoded).
  std::u16string lengthy = ScrambleLogin(std::u16string(200, u'a'), u"", kDefaultLoginKey);
  UnscrambleLogin(lengthy, kDefaultLoginKey);
  EXPECT_EQ(lengthy, std::u16string(127, u'a'));
  // At most 255 login characters are encoded.
  EXPECT_EQ(ScrambleLogin(std::u16string(300, u'b'), u"", kDefaultLoginKey).size(), 510u);

  // Garbage ends the decoding instead of producing bytes.
  std::u16string garbage = ScrambleLogin(u"ok", u"", kDefaultLoginKey) + u"zz0011";
  UnscrambleLogin(garbage, kDefaultLoginKey);
  EXPECT_EQ(garbage, u"ok");
}

}  // namespace
}  // namespace traffic
