/*
 * Builds, copies and moves search items whose text either points at the caller's text or at the
 * item's own string m_own. IsExternal tells the two apart by comparing m_text with m_own.c_str().
 * Every constructor and assignment sets m_own first and then points m_text again, because a copied
 * string has its own buffer. Moves decide ownership before moving the string and leave the source
 * as an empty own-text item.
 */
#include "ui/toolkit/search/SearchItem.h"

#include <utility>

namespace toolkit {

SearchItem::SearchItem(const char16_t* key, const char16_t* text, int32_t value, void* userData,
                       bool external)
    : m_key(key), m_value(value), m_userData(userData) {
  // Only non-null text can be external; a null text falls through to an empty own text, so Text()
  // points at an empty string.
  if (external && text) {
    m_text = text;
  } else {
    if (text) m_own = text;
    m_text = m_own.c_str();
  }
}

SearchItem::SearchItem(const SearchItem& other)
    : m_key(other.m_key), m_own(other.m_own), m_value(other.m_value), m_userData(other.m_userData) {
  // Must follow the copy of m_own: an own-text copy has to point at this item's buffer, not the
  // source's.
  TakeTextOf(other);
}

SearchItem::SearchItem(SearchItem&& other) noexcept
    : m_key(other.m_key),
      m_text(other.m_text),
      m_value(other.m_value),
      m_userData(other.m_userData) {
  // Decided before the move: a short own text lives inside the string and moves with it.
  const bool own = !other.IsExternal();
  m_own = std::move(other.m_own);
  m_text = own ? m_own.c_str() : other.m_text;
  // The source keeps a valid, empty own text, so its Text() stays non-null and it reads as not
  // external.
  other.m_own.clear();
  other.m_text = other.m_own.c_str();
}

SearchItem& SearchItem::operator=(const SearchItem& other) {
  if (this == &other) return *this;
  m_key = other.m_key;
  m_own = other.m_own;
  m_value = other.m_value;
  m_userData = other.m_userData;
  TakeTextOf(other);
  return *this;
}

SearchItem& SearchItem::operator=(SearchItem&& other) noexcept {
  if (this == &other) return *this;
  const bool own = !other.IsExternal();
  m_key = other.m_key;
  m_own = std::move(other.m_own);
  m_text = own ? m_own.c_str() : other.m_text;
  m_value = other.m_value;
  m_userData = other.m_userData;
  other.m_own.clear();
  other.m_text = other.m_own.c_str();
  return *this;
}

size_t SearchItem::OwnTextHeapBytes() const {
  // The capacity of an empty string is taken as the inline size; for instance, if that were 7, a
  // capacity of 20 would count (20 + 1) * 2 = 42 bytes.
  static const size_t inlineCapacity = std::u16string().capacity();
  return m_own.capacity() > inlineCapacity ? (m_own.capacity() + 1) * sizeof(char16_t) : 0;
}

void SearchItem::TakeTextOf(const SearchItem& other) {
  m_text = other.IsExternal() ? other.m_text : m_own.c_str();
}

}  // namespace toolkit
