/*
 * Tests CWordList. SetText stores a text, and Split cuts it at every separator, so k separators
 * give k+1 words, empty ones included. Once words exist, Split only returns their count and never
 * splits again. SetText discards the words and starts over, and a copy holds the same words as its
 * source.
 */
#include "ui/toolkit/search/WordList.h"

#include <gtest/gtest.h>

#include <vector>

namespace toolkit {
namespace {

std::vector<std::u16string> WordsOf(const CWordList& list) {
  std::vector<std::u16string> words;
  for (int32_t i = 0; i < list.WordCount(); ++i) words.emplace_back(list.Word(i));
  return words;
}

TEST(WordList, KSeparatorsGiveKPlusOneWords) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> words;
  } cases[] = {
      {u"ALPHA BETA", {u"ALPHA", u"BETA"}},
      {u"A  B", {u"A", u"", u"B"}},  // two blanks: an empty word between
      {u" A ", {u"", u"A", u""}},
      {u"", {u""}},
      {u"ONE", {u"ONE"}},
  };
  for (const Case& c : cases) {
    CWordList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Split(u' '), static_cast<int32_t>(c.words.size())) << c.words.size() << " words";
    EXPECT_EQ(WordsOf(list), c.words);
  }
}

TEST(WordList, SplitsOnlyOnceAndSetTextStartsAgain) {
  CWordList list;
  EXPECT_EQ(list.WordCount(), 0);
  // CollectWords on a list that never had text finds no words.
  EXPECT_EQ(list.CollectWords(), 0);  // no text: no words
  list.SetText(u"A-B C");
  EXPECT_EQ(list.Split(u' '), 2);
  // The count stays 2 because the words "A-B" and "C" already exist; the '-' separator is never
  // applied.
  EXPECT_EQ(list.Split(u'-'), 2);  // words exist: nothing is split again
  EXPECT_EQ(WordsOf(list), (std::vector<std::u16string>{u"A-B", u"C"}));
  const CWordList copy = list;
  EXPECT_EQ(WordsOf(copy), WordsOf(list));
  // A null text clears the words, as any new text does.
  list.SetText(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(list.WordCount(), 0);
  // Splitting an empty text still gives one empty word, matching the {u"", {u""}} case above.
  EXPECT_EQ(list.Split(u' '), 1);
  // A word index past the end reads as an empty string.
  EXPECT_EQ(list.Word(5), u"");
}

}  // namespace
}  // namespace toolkit
