/*
 * Checks NameCorpus::Make from two sides. A fixed count and seed must always give the same names,
 * pinned by an FNV-1a fingerprint. A large sample must have the mix of Cyrillic and Latin letters,
 * blanks, hyphens, digits, a frequent word and repeats that an address index would show.
 */
#include "tools/mapwriter/NameCorpus.h"

#include <gtest/gtest.h>

#include <set>

namespace mapwriter {
namespace {

// Folds every UTF-16 unit of every name into one 64-bit hash. The separator after each name makes
// {"ab","c"} and {"a","bc"} hash differently, so a change in where names split also moves the
// pinned value.
uint64_t Fingerprint(const std::vector<std::u16string>& names) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the UTF-16 units, a 0xFFFF between names
  for (const std::u16string& name : names) {
    for (char16_t c : name) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0xFFFF) * 1099511628211ull;
  }
  return hash;
}

// Comparing two calls only catches randomness within one build; the pinned fingerprint also
// catches a generator that changed the same way on both calls.
TEST(NameCorpus, SameSeedSameNamesOnEveryMachine) {
  const std::vector<std::u16string> names = NameCorpus::Make(2000, 1);
  EXPECT_EQ(names, NameCorpus::Make(2000, 1));
  EXPECT_NE(names, NameCorpus::Make(2000, 2));
  // Fixed across compilers and libraries: only integer arithmetic decides the names.
  EXPECT_EQ(Fingerprint(names), 16990262528727753399ull) << Fingerprint(names);
}

TEST(NameCorpus, LooksLikeAnAddressIndex) {
  const std::vector<std::u16string> names = NameCorpus::Make(20000, 3);
  size_t cyrillic = 0, latin = 0, doubleBlank = 0, hyphen = 0, digits = 0, street = 0;
  std::set<std::u16string> distinct;
  for (const std::u16string& name : names) {
    ASSERT_FALSE(name.empty());
    size_t words = 1;
    for (size_t i = 0; i < name.size(); ++i) {
      // Counts a word at each blank that follows a non-blank, so a run of blanks counts once. A
      // leading blank also counts: "a  b" gives 2 and " a" gives 2.
      if (name[i] == u' ' && (i == 0 || name[i - 1] != u' ')) ++words;
    }
    EXPECT_LE(words, 4u) << name.size();
    cyrillic += name.find_first_of(u"аеиоуыяАБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ") != std::u16string::npos;
    latin += name.find_first_of(u"aeiouAEIOU") != std::u16string::npos;
    doubleBlank += name.find(u"  ") != std::u16string::npos;
    hyphen += name.find(u'-') != std::u16string::npos;
    digits += name.find_first_of(u"0123456789") != std::u16string::npos;
    street += name.find(u"улица") != std::u16string::npos;
    distinct.insert(name);
  }
  // With 20000 names: more than 10000 carry a listed Cyrillic letter and more than 4000 a Latin
  // vowel. Between 1 and 399 names have a double blank. Hyphens and digits each appear in more
  // than 400 names, and the word counted as street in more than 2000.
  EXPECT_GT(cyrillic, names.size() / 2);
  EXPECT_GT(latin, names.size() / 5);
  EXPECT_GT(doubleBlank, 0u);
  EXPECT_LT(doubleBlank, names.size() / 50);
  EXPECT_GT(hyphen, names.size() / 50);
  EXPECT_GT(digits, names.size() / 50);
  EXPECT_GT(street, names.size() / 10);  // the commonest word is common
  // More than 6666 distinct names, yet fewer than 20000.
  EXPECT_GT(distinct.size(), names.size() / 3);
  EXPECT_LT(distinct.size(), names.size());  // and names repeat
}

}  // namespace
}  // namespace mapwriter
