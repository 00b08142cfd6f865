#include "ui/toolkit/search/SEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/support/fakes/FakeClock.h"
#include "tools/mapwriter/NameCorpus.h"
#include "tests/support/skin/SearchEngineFill.h"
#include "tests/support/skin/T9MapGuard.h"
#include "ui/toolkit/search/T9CharMap.h"
#include "ui/toolkit/TimingLog.h"

namespace toolkit {
namespace {

std::vector<std::u16string> WordsOf(const CSearchEngine& engine, WordKind kind, int32_t item) {
  std::vector<std::u16string> words;
  const CSearchWordArena& arena = engine.Words(kind);
  for (int32_t i = 0; i < arena.WordCount(item); ++i) words.emplace_back(arena.Word(item, i));
  return words;
}

TEST(SearchEngine, WordIndexHoldsUpperCasedAndT9Words) {
  testsupport::T9MapGuard guard;
  GetT9CharMap() = {{u'a', u'2'}, {u'b', u'2'}, {u'л', u'4'}, {u'Л', u'4'}, {u'е', u'3'}};
  testsupport::FakeClock clock;
  CTimingLog::Instance()->Clear();
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"ab  Лес", u"", u"ёлка"});
  EXPECT_TRUE(engine.IsIndexed());
  EXPECT_EQ(WordsOf(engine, WordKind::kPlain, 0), (std::vector<std::u16string>{u"AB", u"", u"ЛЕС"}));
  EXPECT_EQ(WordsOf(engine, WordKind::kT9, 0), (std::vector<std::u16string>{u"22", u"", u"43с"}));
  EXPECT_EQ(WordsOf(engine, WordKind::kPlain, 1), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(WordsOf(engine, WordKind::kPlain, 2), (std::vector<std::u16string>{u"ЁЛКА"}));
  std::vector<std::u16string> checkpoints;
  for (const TimingEntry& entry : CTimingLog::Instance()->Entries()) checkpoints.push_back(entry.text);
  EXPECT_EQ(checkpoints, (std::vector<std::u16string>{u"Init start", u"T9 start", u"Split end"}));
  CTimingLog::Instance()->Clear();
}

TEST(SearchEngine, GroupsItemsAndClear) {
  CSearchEngine engine;
  EXPECT_EQ(engine.GetGroup(u"total", false), nullptr);
  SearchGroup* total = engine.GetGroup(u"total", true);
  ASSERT_NE(total, nullptr);
  total->push_back(4);
  EXPECT_EQ(engine.GetGroup(u"total", true), total);
  engine.SetItem(4, SearchItem(u"k", u"four", 4, nullptr, false));
  EXPECT_EQ(engine.GetItemCount(), 5);
  EXPECT_EQ(std::u16string(engine.GetItem(4)->Text()), u"four");
  EXPECT_EQ(engine.GetItem(0)->Text()[0], u'\0');  // grown past
  EXPECT_EQ(engine.GetItem(5), nullptr);
  EXPECT_EQ(engine.GetItem(-1), nullptr);
  engine.SetItem(-3, SearchItem());
  EXPECT_EQ(engine.GetItemCount(), 5);
  engine.BuildWordIndex({4, 17, -2});  // numbers outside the items are passed over
  EXPECT_EQ(WordsOf(engine, WordKind::kPlain, 4), (std::vector<std::u16string>{u"FOUR"}));
  engine.Clear();
  EXPECT_EQ(engine.GetItemCount(), 0);
  EXPECT_EQ(engine.GetGroup(u"total", false), nullptr);
  EXPECT_FALSE(engine.IsIndexed());
  EXPECT_EQ(engine.Words(WordKind::kPlain).WordCount(4), kNoWordList);
}

// The prefix sort as first written: buckets by the upper-cased character at the depth, bucket
// characters ascending, each bucket sorted one level deeper, and at depth 1 by a stable
// insertion sort on whole texts that starts its backward scan at i/2 when the element sorts
// before the one there.
void ReferencePrefixSort(const std::vector<std::u16string>& texts, std::vector<int32_t>& group, int depth) {
  auto charAt = [&](int32_t item) -> char16_t {
    const std::u16string& text = texts[item];
    return static_cast<size_t>(depth) < text.size() ? platform::ToUpper(text[depth]) : u'\0';
  };
  std::map<char16_t, std::vector<int32_t>> buckets;
  for (const int32_t item : group) buckets[charAt(item)].push_back(item);
  group.clear();
  for (auto& [c, bucket] : buckets) {
    if (depth == 0) {
      ReferencePrefixSort(texts, bucket, 1);
    } else if (depth == 1) {
      auto less = [&](int32_t a, int32_t b) { return platform::CompareNoCase(texts[a], texts[b]) < 0; };
      for (size_t i = 1; i < bucket.size(); ++i) {
        const int32_t x = bucket[i];
        size_t j = i;
        if (i >= 5 && less(x, bucket[i / 2])) {
          for (size_t k = i; k > i / 2; --k) bucket[k] = bucket[k - 1];
          j = i / 2;
        }
        while (j > 0 && less(x, bucket[j - 1])) {
          bucket[j] = bucket[j - 1];
          --j;
        }
        bucket[j] = x;
      }
    }
    group.insert(group.end(), bucket.begin(), bucket.end());
  }
}

TEST(SearchEngine, PrefixGroupsMatchTheBucketedInsertionSort) {
  // Enough names that long lists are spread over buckets before they are compared.
  std::vector<std::u16string> corpus = mapwriter::NameCorpus::Make(5000, 7);
  // Texts equal but for case, and names shorter than two characters, to test the order of ties
  // and the character 0 of short texts.
  for (size_t i = 0; i < 300; ++i) corpus.push_back(platform::ToUpper(corpus[i * 7]));
  for (const char16_t* extra : {u"", u"a", u"A", u"ab", u"Ab", u"я", u"Я", u" x", u"1"}) corpus.push_back(extra);
  // The same with more distinct characters than fit a byte.
  std::vector<std::u16string> wide = corpus;
  for (size_t i = 0; i < 400; ++i) wide[i * 5].insert(i % 3, 1, static_cast<char16_t>(0x4E00 + i));
  mapwriter::NameCorpus shuffle(99);
  for (const std::vector<std::u16string>* names : {&corpus, &wide}) {
    CSearchEngine engine;
    testsupport::FillSearchEngine(engine, *names, false);
    for (const int depth : {0, 1, 2}) {
      std::vector<int32_t> group(names->size());
      for (size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int32_t>(i);
      for (size_t i = group.size(); i > 1; --i) std::swap(group[i - 1], group[shuffle.Below(i)]);
      std::vector<int32_t> expected = group;
      ReferencePrefixSort(*names, expected, depth);
      engine.BuildPrefixGroups(group, depth);
      EXPECT_EQ(group, expected) << "depth " << depth << (names == &wide ? " wide" : "");
    }
  }
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// Merging sorted groups gives what sorting them joined gives, ties taken from the earlier group
// (the address index merges its categories into "total" so).
TEST(SearchEngine, MergedPrefixGroupsMatchSortingThemJoined) {
  std::vector<std::u16string> corpus = mapwriter::NameCorpus::Make(2000, 11);
  for (size_t i = 0; i < 200; ++i) corpus.push_back(platform::ToUpper(corpus[i * 3]));
  for (const char16_t* extra : {u"", u"a", u"A", u"ab", u"Ab", u"я", u"Я", u" x"}) corpus.push_back(extra);
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, corpus, false);
  mapwriter::NameCorpus random(3);
  std::vector<SearchGroup> groups(5);
  for (int32_t i = 0; i < static_cast<int32_t>(corpus.size()); ++i) {
    groups[random.Below(groups.size() - 1)].push_back(i);  // the last group stays empty
  }
  groups[1].push_back(-1);  // a number outside the items sorts as an empty text
  SearchGroup joined;
  for (SearchGroup& group : groups) {
    engine.BuildPrefixGroups(group, 0);
    joined.insert(joined.end(), group.begin(), group.end());
  }
  engine.BuildPrefixGroups(joined, 0);
  SearchGroup merged{7};
  engine.MergePrefixGroups(groups, merged);
  EXPECT_EQ(merged, joined);
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// Texts laid out as a writer in name order leaves them (runs rising or falling, some with ties
// of texts equal but for case) or in no order, the runs of every kind of layout: the merged
// order is the whole sort's, equal texts in their order.
TEST(SearchEngine, ListingOrderMergesRunsIntoTheWholeSortsOrder) {
  std::vector<std::u16string> corpus = mapwriter::NameCorpus::Make(3000, 5);
  for (size_t i = 0; i < 300; ++i) corpus.push_back(platform::ToUpper(corpus[i * 9]));
  // Texts that agree past the characters a comparison reads at once.
  for (size_t i = 0; i < 200; ++i)
    corpus.push_back(u"Boulevard of the long names " + corpus[i * 11]);
  for (const char16_t* extra : {u"", u"", u"a", u"A", u"ab", u"Ab", u"я", u"Я", u" x"})
    corpus.push_back(extra);
  mapwriter::NameCorpus random(17);
  auto sorted = [&](size_t count) {
    std::vector<std::u16string> run;
    for (size_t i = 0; i < count; ++i) run.push_back(corpus[random.Below(corpus.size())]);
    std::vector<const char16_t*> texts;
    for (const std::u16string& text : run) texts.push_back(text.c_str());
    std::vector<uint32_t> order;
    PrefixOrder(texts, 0, order);
    std::vector<std::u16string> out;
    for (const uint32_t at : order) out.push_back(run[at]);
    return out;
  };
  auto falling = [&](size_t count) {
    std::vector<std::u16string> run = sorted(count);
    std::reverse(run.begin(), run.end());
    return run;
  };
  auto shuffled = [&](size_t count) {
    std::vector<std::u16string> run = sorted(count);
    for (size_t i = run.size(); i > 1; --i) std::swap(run[i - 1], run[random.Below(i)]);
    return run;
  };
  using Part = std::function<std::vector<std::u16string>(size_t)>;
  // A map's many kinds in several charts: more runs than a power of two, rising and falling.
  std::vector<std::pair<Part, size_t>> manyRuns;
  for (size_t r = 0; r < 25; ++r)
    manyRuns.push_back({r % 3 == 0 ? Part(sorted) : Part(falling), 64 + r * 37});
  const struct {
    const char* name;
    std::vector<std::pair<Part, size_t>> parts;
  } cases[] = {
      {"nothing", {}},
      {"one text", {{sorted, 1}}},
      {"few in no order", {{shuffled, 20}}},
      {"one rising run", {{sorted, 3000}}},
      {"one falling run with ties", {{falling, 3000}}},
      {"charts of kinds",
       {{falling, 900}, {falling, 700}, {sorted, 500}, {falling, 80}, {sorted, 64}}},
      {"runs between short runs",
       {{shuffled, 50}, {sorted, 400}, {shuffled, 300}, {falling, 65}, {shuffled, 10}}},
      {"runs just too short", {{sorted, 63}, {falling, 63}, {sorted, 63}, {shuffled, 3}}},
      {"no order", {{shuffled, 5000}}},
      {"three runs", {{sorted, 200}, {falling, 300}, {sorted, 100}}},
      {"many charts of many kinds", manyRuns},
  };
  // Then again with more distinct characters than fit a byte of a key.
  for (const bool wide : {false, true}) {
    if (wide) {
      for (size_t i = 0; i < 300; ++i) {
        corpus.push_back(corpus[i * 7]);
        corpus.back().insert(i % 3, 1, static_cast<char16_t>(0x4E00 + i));
      }
    }
    for (const auto& c : cases) {
      std::vector<std::u16string> all;
      for (const auto& [make, count] : c.parts) {
        const std::vector<std::u16string> part = make(count);
        all.insert(all.end(), part.begin(), part.end());
      }
      std::vector<const char16_t*> texts;
      for (const std::u16string& text : all) texts.push_back(text.c_str());
      std::vector<uint32_t> expected;
      PrefixOrder(texts, 0, expected);
      std::vector<uint32_t> merged{42};
      ListingOrder(texts, merged);
      EXPECT_EQ(merged, expected) << c.name << (wide ? ", wide" : "");
    }
  }
}

}  // namespace
}  // namespace toolkit
