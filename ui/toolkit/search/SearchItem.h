// One entry of a searchable list. The key (a group or category name) is the caller's text and is
// only pointed at. The text is either the caller's own (external: the caller keeps it alive for
// as long as the item lives, as the address index does with chart names) or a copy the item owns.
//
// Copying keeps that choice: a copy of an item holding its own text points at the copy's own
// text; a copy of an external item points at the same external text. A null text is held as an
// empty own text, so Text() is never null.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {

class SearchItem {
 public:
  SearchItem() { m_text = m_own.c_str(); }
  SearchItem(const char16_t* key, const char16_t* text, int32_t value, void* userData,
             bool external);
  SearchItem(const SearchItem& other);
  SearchItem(SearchItem&& other) noexcept;
  SearchItem& operator=(const SearchItem& other);
  SearchItem& operator=(SearchItem&& other) noexcept;
  ~SearchItem() = default;

  const char16_t* Key() const { return m_key; }
  const char16_t* Text() const { return m_text; }
  bool IsExternal() const { return m_text != m_own.c_str(); }
  int32_t Value() const { return m_value; }
  void* UserData() const { return m_userData; }
  // Heap bytes of the own text (0 while it fits the string's inline buffer).
  size_t OwnTextHeapBytes() const;

 private:
  void TakeTextOf(const SearchItem& other);

  const char16_t* m_key = nullptr;
  const char16_t* m_text = nullptr;
  std::u16string m_own;
  int32_t m_value = 0;
  void* m_userData = nullptr;
};

}  // namespace toolkit
