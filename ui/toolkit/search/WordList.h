// The words of one item's text: a buffer holding the text with its terminating NUL and the start
// offsets of the words inside it. Split turns every separator into a NUL and collects the words,
// so a text with k separators has k + 1 words, empty ones included. Words are kept as offsets,
// so a copy is complete without collecting again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class CWordList {
 public:
  // Drops earlier contents; the list has no words until Split or CollectWords. A null text is
  // empty.
  void SetText(const char16_t* text);
  void SetText(std::u16string_view text);
  // Only while the list has no words: separators become NULs, then CollectWords. The word count.
  int32_t Split(char16_t separator);
  // A word at the buffer's start and after every NUL inside it (the final NUL excluded).
  int32_t CollectWords();

  int32_t WordCount() const { return static_cast<int32_t>(m_words.size()); }
  std::u16string_view Word(int32_t index) const;
  // The buffer including the final NUL (empty before SetText).
  std::u16string_view Buffer() const { return m_buffer; }

 private:
  std::u16string m_buffer;
  std::vector<uint32_t> m_words;
};

}  // namespace toolkit
