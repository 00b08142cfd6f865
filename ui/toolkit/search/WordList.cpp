/*
 * Keeps a text as a NUL-ended buffer and splits it into words by turning separators into NULs and
 * recording where each word starts. SetText drops the old words. Split only works on a fresh text
 * and otherwise returns the current count.
 */
#include "ui/toolkit/search/WordList.h"

#include "platform/Text.h"

namespace toolkit {

void CWordList::SetText(const char16_t* text) {
  SetText(text ? std::u16string_view(text, platform::WideLength(text)) : std::u16string_view());
}

void CWordList::SetText(std::u16string_view text) {
  m_words.clear();
  // A text cannot hold a NUL of its own: it ends at the first one.
  m_buffer.assign(text.substr(0, text.find(u'\0')));
  m_buffer.push_back(u'\0');
}

int32_t CWordList::Split(char16_t separator) {
  if (!m_words.empty()) return WordCount();
  for (char16_t& c : m_buffer) {
    // Neighbouring separators yield empty words.
    if (c == separator) c = u'\0';
  }
  return CollectWords();
}

int32_t CWordList::CollectWords() {
  m_words.clear();
  if (m_buffer.empty()) return 0;
  m_words.push_back(0);
  // The final NUL starts no word: "a b" split at ' ' gives the buffer "a\0b\0" and starts 0 and 2.
  for (size_t i = 0; i + 1 < m_buffer.size(); ++i) {
    if (m_buffer[i] == u'\0') m_words.push_back(static_cast<uint32_t>(i + 1));
  }
  return WordCount();
}

std::u16string_view CWordList::Word(int32_t index) const {
  if (index < 0 || index >= WordCount()) return {};
  const std::u16string_view rest = std::u16string_view(m_buffer).substr(m_words[index]);
  return rest.substr(0, rest.find(u'\0'));
}

}  // namespace toolkit
