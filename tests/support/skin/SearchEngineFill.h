// Fills a search engine as its callers do: each name an item with its own copy of the text, its
// number in the group "" and empty word lists of both kinds, then the word index over "".
#pragma once

#include <string>
#include <vector>

#include "ui/toolkit/search/SEngine.h"
#include "ui/toolkit/search/WordList.h"

namespace testsupport {

inline void FillSearchEngine(toolkit::CSearchEngine& engine, const std::vector<std::u16string>& names,
                             bool buildIndex = true) {
  toolkit::SearchGroup& all = *engine.GetGroup(u"", true);
  const toolkit::CWordList empty;
  for (const std::u16string& name : names) {
    const auto n = engine.GetItemCount();
    engine.SetItem(n, toolkit::SearchItem(nullptr, name.c_str(), n, nullptr, false));
    all.push_back(n);
    engine.SetWords(toolkit::WordKind::kPlain, n, empty);
    engine.SetWords(toolkit::WordKind::kT9, n, empty);
  }
  if (buildIndex) engine.BuildWordIndex(all);
}

}  // namespace testsupport
