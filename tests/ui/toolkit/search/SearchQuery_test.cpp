#include "ui/toolkit/search/SearchQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tools/mapwriter/NameCorpus.h"
#include "tests/support/skin/PhoneKeypad.h"
#include "tests/support/skin/ReferenceSearch.h"
#include "tests/support/skin/SearchEngineFill.h"
#include "tests/support/skin/T9MapGuard.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace toolkit {
namespace {

using Results = std::vector<int32_t>;

TEST(SearchQuery, EveryQueryWordNeedsAWordOfItsOwnKind) {
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"ALPHA", u"ALPHA BETA", u"B A", u"A  B"});
  CSearchQuery query;
  ASSERT_EQ(query.SetEngine(&engine, u""), 1);
  struct Case {
    const char16_t* text;
    Results expected;
  } cases[] = {
      {u"A B", {1, 2, 3}},  // never the one-word item; ALPHA BETA in bucket 0
      {u"a  b", {3}},       // two blanks: three words, the middle one empty
      {u"A ", {1, 2, 3}},
      {u"LPH", {0, 1}},
      {u"BETA ALPHA", {1}},
      {u"ALPHA ALPHA", {1}},  // both query words may match the same item word
      {u"Q", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(query.Search(u""), 1);  // no narrowing between cases
    EXPECT_EQ(query.Search(c.text), 1);
    EXPECT_EQ(query.Results(), c.expected) << platform::Utf16ToUtf8(c.text);
  }
}

TEST(SearchQuery, LaterMatchesGoToLaterBuckets) {
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"XXXXXNORD", u"XNORD", u"NORD", u"XXNORD", u"XXXNORD", u"NOR"});
  CSearchQuery query;
  query.SetEngine(&engine, u"");
  query.Search(u"nord");
  EXPECT_EQ(query.Results(), (Results{2, 1, 3, 4, 0}));
}

TEST(SearchQuery, ExtendingTheTextNarrowsOtherTextsSearchAgain) {
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"XXNOR", u"NOX XXNOR", u"NAB"});
  CSearchQuery query;
  query.SetEngine(&engine, u"");
  query.Search(u"NO");
  EXPECT_EQ(query.Results(), (Results{1, 0}));
  // Both now match at offset 2; narrowing keeps the order of the results before, where a
  // search of the whole group would give 0, 1.
  query.Search(u"NOR");
  EXPECT_EQ(query.Results(), (Results{1, 0}));
  query.Search(u"NA");
  EXPECT_EQ(query.Results(), (Results{2}));
  query.Search(u"N");
  EXPECT_EQ(query.Results(), (Results{1, 2, 0}));
  EXPECT_EQ(query.PreviousQuery(), u"N");
}

TEST(SearchQuery, EmptyTextShowsTheGroupAndKeepsThePreviousQuery) {
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"XXNOR", u"NOX XXNOR", u"NAB"});
  SearchGroup& sub = *engine.GetGroup(u"sub", true);
  sub = {2, 0};
  CSearchQuery query;
  query.SetEngine(&engine, u"sub");
  EXPECT_EQ(query.Results(), (Results{2, 0}));
  query.Search(u"nor");
  EXPECT_EQ(query.Results(), (Results{0}));
  EXPECT_EQ(query.Search(u""), 1);
  EXPECT_EQ(query.Results(), (Results{2, 0}));
  EXPECT_EQ(query.PreviousQuery(), u"NOR");
  // Still extending "NOR": the candidates are the whole group shown now.
  query.Search(u"NORX");
  EXPECT_EQ(query.Results(), (Results{}));
  // Another group keeps the previous query too.
  query.SetEngine(&engine, u"");
  EXPECT_EQ(query.Results(), (Results{0, 1, 2}));
  EXPECT_EQ(query.PreviousQuery(), u"NORX");
}

TEST(SearchQuery, EngineAndGroupMustExist) {
  CSearchQuery query;
  EXPECT_EQ(query.SetEngine(nullptr, u""), 0);
  EXPECT_EQ(query.Search(u"A"), 0);
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"A", u"B"});
  ASSERT_EQ(query.SetEngine(&engine, u"made"), 1);  // a missing group holds every item
  EXPECT_EQ(*engine.GetGroup(u"made", false), (SearchGroup{0, 1}));
  query.Search(u"B");
  engine.Clear();
  EXPECT_EQ(query.Search(u"A"), 0);
  EXPECT_EQ(query.Search(u""), 0);
  EXPECT_EQ(query.Results(), (Results{1}));
}

TEST(SearchQuery, ItemsWithoutWordListsNeverMatch) {
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"ALPHA", u"ALPHA"}, false);  // empty lists, no index
  engine.SetItem(2, SearchItem(nullptr, u"ALPHA", 2, nullptr, false));  // no lists at all
  engine.GetGroup(u"", false)->push_back(2);
  CSearchQuery query;
  query.SetEngine(&engine, u"");
  EXPECT_EQ(query.Search(u"A"), 1);
  EXPECT_EQ(query.Results(), (Results{}));
  engine.BuildWordIndex({1});
  query.Search(u"");
  query.Search(u"A");
  EXPECT_EQ(query.Results(), (Results{1}));
}

TEST(SearchQuery, PhoneKeypadFindsLatinAndCyrillicNames) {
  testsupport::T9MapGuard guard;
  CLangManager manager;
  auto keypad = std::make_unique<CTinyXMLDocument>();
  ASSERT_EQ(keypad->Load(testsupport::PhoneKeypadSkin(), false), S_OK);
  ASSERT_EQ(manager.Load(*keypad), S_OK);
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"улица Ленина", u"Lenina Street", u"Мира", u"Kent"});
  CSearchQuery query;
  query.SetEngine(&engine, u"");
  query.SetT9(true);
  query.Search(u"536");
  EXPECT_EQ(query.Results(), (Results{1, 3}));  // Lenina; Kent types as 5368
  query.Search(u"435");
  EXPECT_EQ(query.Results(), (Results{0}));
  query.Search(u"6 435");
  EXPECT_EQ(query.Results(), (Results{0}));
  query.SetT9(false);
  query.Search(u"");
  query.Search(u"ЛЕН");
  EXPECT_EQ(query.Results(), (Results{0}));
}

// Typing random sequences into the engine and into ReferenceQuery side by side; with
// prepareFirstKeys, the engine holds first-key answers for both groups.
void TypeLikeTheReference(bool prepareFirstKeys) {
  constexpr size_t kNames = 5000;
  constexpr int kSequences = 300;
  constexpr int kStepsPerSequence = 10;
  testsupport::T9MapGuard guard;
  CLangManager manager;
  auto keypad = std::make_unique<CTinyXMLDocument>();
  ASSERT_EQ(keypad->Load(testsupport::PhoneKeypadSkin(), false), S_OK);
  ASSERT_EQ(manager.Load(*keypad), S_OK);

  const std::vector<std::u16string> names = mapwriter::NameCorpus::Make(kNames, 2024);
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, names);
  mapwriter::NameCorpus random(5);
  // A second group: a part of the items in a shuffled order.
  SearchGroup& sub = *engine.GetGroup(u"sub", true);
  for (int32_t i = 0; i < static_cast<int32_t>(kNames); ++i) {
    if (random.Below(3) == 0) sub.push_back(i);
  }
  for (size_t i = sub.size(); i > 1; --i) std::swap(sub[i - 1], sub[random.Below(i)]);
  if (prepareFirstKeys) {
    engine.PrepareFirstKeys(u"");
    engine.PrepareFirstKeys(u"sub");
    ASSERT_NE(engine.FirstKeys(u"sub"), nullptr);
  }

  const std::map<char16_t, char16_t> t9 = testsupport::ReferenceKeypad();
  testsupport::ReferenceQuery reference(names, t9);
  CSearchQuery query;
  size_t matchedSteps = 0;
  for (int sequence = 0; sequence < kSequences; ++sequence) {
    const bool useSub = random.Below(3) == 0;
    const bool t9On = random.Below(3) == 0;
    ASSERT_EQ(query.SetEngine(&engine, useSub ? u"sub" : u""), 1);
    reference.SetGroup(*engine.GetGroup(useSub ? u"sub" : u"", false));
    query.SetT9(t9On);
    reference.SetT9(t9On);
    // What is typed follows a name of the list, in the form the keyboard types it.
    std::u16string target = names[random.Below(names.size())];
    if (t9On) {
      for (char16_t& c : target) {
        if (auto found = t9.find(c); found != t9.end()) c = found->second;
      }
    }
    size_t next = random.Below(target.size());
    std::u16string typed;
    for (int step = 0; step < kStepsPerSequence; ++step) {
      const size_t action = random.Below(20);
      if (action < 12 && next < target.size()) {
        char16_t c = target[next++];
        if (!t9On && random.Below(2)) c = platform::ToLower(c);
        typed += c;
      } else if (action < 15 && !typed.empty()) {
        typed.pop_back();
      } else if (action < 17) {
        // A second word: a blank, then from the start of another word of the name.
        typed += u' ';
        const size_t blank = target.find(u' ', next);
        next = blank == std::u16string::npos ? random.Below(target.size()) : blank + 1;
      } else if (action < 19) {
        const char16_t noise[] = {u'A', u'о', u'1', u'5', u'-', u'Z'};
        typed += noise[random.Below(std::size(noise))];
      } else {
        typed.clear();
      }
      ASSERT_EQ(query.Search(typed), 1);
      const std::vector<int32_t>& expected = reference.Search(typed);
      ASSERT_EQ(query.Results(), expected)
          << "sequence " << sequence << " step " << step << " t9 " << t9On << " sub " << useSub
          << " typed " << platform::Utf16ToUtf8(typed);
      if (!expected.empty() && expected.size() < 200) ++matchedSteps;
    }
  }
  // The sequences reach narrow, non-empty result lists often enough to mean something.
  EXPECT_GT(matchedSteps, kSequences * kStepsPerSequence / 5u);
}

TEST(SearchQuery, TypingGivesTheReferenceResults) { TypeLikeTheReference(false); }

TEST(SearchQuery, TypingWithFirstKeyAnswersGivesTheReferenceResults) { TypeLikeTheReference(true); }

// First-key answers stand for the group and word lists they were made from: a changed group or
// changed word lists are searched as without them.
TEST(SearchQuery, FirstKeyAnswersFollowChangesOfTheGroupAndWords) {
  CSearchEngine engine;
  // Numbers, not names: group order differs from item order, and buckets from both.
  testsupport::FillSearchEngine(engine, {u"XNORD", u"NAB", u"ANNA", u"NOX N", u"XXXXXN"});
  SearchGroup& group = *engine.GetGroup(u"", false);
  group = {4, 3, 2, 1, 0};
  engine.PrepareFirstKeys(u"");
  ASSERT_NE(engine.FirstKeys(u""), nullptr);
  CSearchQuery query;
  query.SetEngine(&engine, u"");
  query.Search(u"n");
  EXPECT_EQ(query.Results(), (Results{3, 1, 2, 0, 4}));
  query.Search(u"");
  query.Search(u"o");
  EXPECT_EQ(query.Results(), (Results{3, 0}));
  // A candidate the answers never saw is still searched.
  group.push_back(engine.GetItemCount());
  engine.SetItem(engine.GetItemCount(), SearchItem(nullptr, u"ON", 5, nullptr, false));
  query.Search(u"");
  query.Search(u"o");
  EXPECT_EQ(query.Results(), (Results{3, 0}));  // item 5 has no word lists yet
  engine.BuildWordIndex({5});
  EXPECT_EQ(engine.FirstKeys(u""), nullptr);  // new word lists drop the answers
  query.Search(u"");
  query.Search(u"o");
  EXPECT_EQ(query.Results(), (Results{5, 3, 0}));
  engine.PrepareFirstKeys(u"");
  query.Search(u"");
  query.Search(u"o");
  EXPECT_EQ(query.Results(), (Results{5, 3, 0}));
  // An item dropped from the group after the answers were made: narrowing results that still
  // hold it keep it while it matches, a fresh search leaves it out.
  query.Search(u"n");
  EXPECT_EQ(query.Results(), (Results{3, 1, 2, 0, 5, 4}));
  query.Search(u"");
  query.Search(u"x");
  EXPECT_EQ(query.Results(), (Results{4, 0, 3}));
  group.erase(group.begin());  // item 4
  query.Search(u"xn");
  EXPECT_EQ(query.Results(), (Results{0, 4}));
  query.Search(u"");
  query.Search(u"n");
  EXPECT_EQ(query.Results(), (Results{3, 1, 2, 0, 5}));
  engine.Clear();
  EXPECT_EQ(engine.FirstKeys(u""), nullptr);
}

}  // namespace
}  // namespace toolkit
