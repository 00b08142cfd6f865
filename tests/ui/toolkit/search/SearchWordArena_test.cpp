#include "ui/toolkit/search/SearchWordArena.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/toolkit/search/WordList.h"

namespace toolkit {
namespace {

// words separated by blanks, as the arena holds them: each word followed by a NUL.
std::u16string Nul(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u' ') c = u'\0';
  }
  return text + u'\0';
}

TEST(SearchWordArena, MatchOffsetIsTheFirstMatchInTheFirstWordHoldingIt) {
  struct Case {
    const char16_t* words;
    const char16_t* query;
    int expected;
  } cases[] = {
      {u"NORD", u"NORD", 0},
      {u"XNORD", u"NORD", 1},
      {u"XXXXXNORD", u"NORD", 4},                      // 4 or more count alike
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"XYZ", 4},      // past the first blocks
      {u"AB ABCDEFGHIJKLMNOP QRS", u"QR", 0},
      {u"NOR NORD", u"NORD", 0},                        // the first word holding the query
      {u"XXNOR NORD", u"NOR", 2},                       // the first word that holds it wins
      {u"ABCDEFGHIJ KLMNOPQRSTUVWXYZ", u"JK", -1},      // never across words
      {u"AAAAAAAAAAAAAAAAAAAAAAAB", u"AAB", 4},
      {u"ABA CAB", u"AB", 0},
      {u"ALPHA BETA", u"", 0},
      {u"A", u"AB", -1},
      {u"ABCDEFGH", u"H", 4},
      {u"ABCDEFGH IJKLMNOP ZZ", u"Z", 0},
      {u"XYZ XYZQ", u"ZQ", 2},
  };
  for (const Case& c : cases) {
    CSearchWordArena arena;
    // Another item first, so the words do not start at the buffer's beginning.
    arena.Set(0, Nul(u"ZZZZ"), 1);
    const std::u16string words = Nul(c.words);
    arena.Set(1, words, 1);
    EXPECT_EQ(MatchOffset(arena.Words(1), c.query), c.expected) << "query in " << words.size();
  }
}

TEST(SearchWordArena, ReplacedListsStayRightThroughCompaction) {
  CSearchWordArena arena;
  for (int round = 0; round < 200; ++round) {
    for (int32_t item = 0; item < 50; ++item) {
      const std::u16string text =
          u"ITEM" + std::u16string(1, u'A' + item % 26) + u" ROUND" + std::u16string(1, u'A' + round % 26);
      arena.Set(item, Nul(text), 2);
    }
  }
  for (int32_t item = 0; item < 50; ++item) {
    EXPECT_EQ(arena.Word(item, 0), u"ITEM" + std::u16string(1, u'A' + item % 26));
    EXPECT_EQ(arena.Word(item, 1), u"ROUND" + std::u16string(1, u'A' + 199 % 26));
  }
  // Compaction keeps the buffer near what is in use.
  EXPECT_LT(arena.MemoryBytes(), 64u * 1024u);
}

TEST(SearchWordArena, ListsComeFromWordListsAndMissingOnesHaveNoCount) {
  CSearchWordArena arena;
  CWordList list;
  list.SetText(u"A  B");
  list.Split(u' ');
  arena.Set(3, list);
  EXPECT_EQ(arena.WordCount(3), 3);
  EXPECT_EQ(arena.Word(3, 1), u"");
  EXPECT_EQ(arena.Word(3, 2), u"B");
  EXPECT_EQ(arena.WordCount(0), kNoWordList);  // grown past, never set
  EXPECT_EQ(arena.WordCount(99), kNoWordList);
  EXPECT_EQ(arena.WordCount(-1), kNoWordList);
  arena.Set(0, CWordList());
  EXPECT_EQ(arena.WordCount(0), 0);
  EXPECT_TRUE((arena.Mask(3) & SearchCharBit(u'B')) != 0);
}

}  // namespace
}  // namespace toolkit
