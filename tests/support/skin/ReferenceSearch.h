// A search over list texts written out plainly, to hold the real search engine and query
// against: the filter steps of a typed text (upper-cased, split at every blank, narrowing while
// the text extends the last one, five buckets by match offset) over words split afresh, and the
// phone keypad's T9 map as a plain map.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/support/skin/PhoneKeypad.h"

namespace testsupport {

// The filter steps written out plainly over words split afresh.
class ReferenceQuery {
 public:
  ReferenceQuery(const std::vector<std::u16string>& texts, const std::map<char16_t, char16_t>& t9)
      : m_keys(t9) {
    for (const std::u16string& text : texts) {
      std::u16string t9Text = text;
      for (char16_t& c : t9Text) {
        if (auto found = t9.find(c); found != t9.end()) c = found->second;
      }
      m_plain.push_back(Split(platform::ToUpper(text)));
      m_t9.push_back(Split(t9Text));
    }
  }

  void SetGroup(const std::vector<int32_t>& group) {
    m_group = group;
    m_results = group;
  }
  void SetT9(bool on) { m_t9On = on; }

  const std::vector<int32_t>& Search(const std::u16string& typed) {
    // In T9 a letter typed stands for its key.
    std::u16string keys = typed;
    if (m_t9On) {
      for (char16_t& c : keys) {
        if (auto found = m_keys.find(c); found != m_keys.end()) c = found->second;
      }
    }
    const std::u16string upper = platform::ToUpper(keys);
    if (upper.empty()) return m_results = m_group;
    const std::vector<std::u16string> query = Split(upper);
    const std::vector<int32_t> candidates = upper.find(m_previous) == 0 ? m_results : m_group;
    std::vector<int32_t> buckets[5];
    for (const int32_t item : candidates) {
      const std::vector<std::u16string>& words = (m_t9On ? m_t9 : m_plain)[item];
      if (words.size() < query.size()) continue;
      int bucket = 0;
      for (const std::u16string& queryWord : query) {
        size_t position = std::u16string::npos;
        for (const std::u16string& word : words) {
          position = word.find(queryWord);
          if (position != std::u16string::npos) break;
        }
        if (position == std::u16string::npos) {
          bucket = -1;
          break;
        }
        bucket = std::max(bucket, static_cast<int>(std::min<size_t>(position, 4)));
      }
      if (bucket >= 0) buckets[bucket].push_back(item);
    }
    m_results.clear();
    for (const auto& bucket : buckets) m_results.insert(m_results.end(), bucket.begin(), bucket.end());
    m_previous = upper;
    return m_results;
  }

 private:
  static std::vector<std::u16string> Split(const std::u16string& text) {
    std::vector<std::u16string> words(1);
    for (const char16_t c : text) {
      if (c == u' ') {
        words.emplace_back();
      } else {
        words.back() += c;
      }
    }
    return words;
  }

  std::vector<std::vector<std::u16string>> m_plain;
  std::vector<std::vector<std::u16string>> m_t9;
  std::vector<int32_t> m_group;
  std::vector<int32_t> m_results;
  std::u16string m_previous;
  bool m_t9On = false;
  std::map<char16_t, char16_t> m_keys;
};

inline std::map<char16_t, char16_t> ReferenceKeypad() {
  std::map<char16_t, char16_t> map;
  for (const char16_t* key : kPhoneKeypadKeys) {
    for (const char16_t* c = key; *c; ++c) map[*c] = platform::ToUpper(key[0]);
  }
  return map;
}

}  // namespace testsupport
