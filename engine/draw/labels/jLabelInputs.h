// The values a waiting label is made from, as bytes: the functions that queue a label note them
// (jLabelList::NoteInputs), and a label pass whose inputs, compared to the bit, are those of a pass
// before draws what that one drew (jKeptLabelPass.h). A value is added field by field, never as a
// whole structure, so no padding byte enters the comparison.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/jTypes.h"

class jLabelInputs {
 public:
  template <typename T>
  requires std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T> jLabelInputs& Add(
      T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    m_bytes.append(bytes, sizeof(T));
    return *this;
  }
  // A text with its length, so that two texts never read as one.
  jLabelInputs& Add(std::u16string_view text) {
    Add(text.size());
    m_bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    return *this;
  }
  jLabelInputs& Add(const jPoint& point) { return Add(point.x).Add(point.y); }
  jLabelInputs& Add(const jBox& box) {
    return Add(box.left).Add(box.top).Add(box.right).Add(box.bottom);
  }
  // Raw bytes the caller knows to hold no padding (pixel rows, a clip mask).
  jLabelInputs& AddBytes(const void* data, size_t size) {
    m_bytes.append(static_cast<const char*>(data), size);
    return *this;
  }

  void Clear() { m_bytes.clear(); }
  // Trades the bytes with a kept copy (whose memory the next inputs reuse).
  void Swap(std::string& bytes) { m_bytes.swap(bytes); }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};
