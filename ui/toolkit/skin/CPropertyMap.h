// The toolkit's bag of named text values with typed access: an XML element's attributes, a
// menu's properties, a language entry, a style. Values are kept as text; numbers are written
// and read without the locale. Keys are compared exactly.
//
// The table is a chained hash of kDefaultBuckets buckets (h := h * 33 + c over the key's UTF-16
// units) that never rehashes as it fills; Copy sizes it to the source's entry count. The key
// order lists keys in the order SetString first added them. A map saves to a byte stream (all
// integers 32-bit little-endian: pair count, then per pair in table order the key's length in
// characters and its UTF-16LE characters, the value's length and characters) and to Base64
// text of those bytes. Load and FromBase64 check every count and length against the bytes left,
// so a truncated or forged stream fails with E_FAIL and leaves the map empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/toolkit/skin/SkinByteStream.h"

namespace toolkit {

class CPropertyMap {
 public:
  static constexpr uint32_t kDefaultBuckets = 17;

  CPropertyMap();
  CPropertyMap(const CPropertyMap& other);
  CPropertyMap& operator=(const CPropertyMap& other);
  virtual ~CPropertyMap() = default;

  // The value scanned as a decimal integer ("12abc" gives 12; a value beyond 32 bits clamps),
  // or def when the key is missing or the text starts with no number.
  virtual int32_t GetInt(std::u16string_view key, int32_t def) const;
  virtual double GetDouble(std::u16string_view key, double def) const;
  virtual std::u16string GetString(std::u16string_view key, std::u16string_view def = {}) const;
  // The value, or def when the key is missing (the caller's own notion of "absent").
  virtual std::u16string GetRaw(std::u16string_view key, std::u16string_view def = {}) const;
  virtual void SetDouble(std::u16string_view key, double value);
  virtual void SetInt(std::u16string_view key, int32_t value);
  virtual void SetString(std::u16string_view key, std::u16string_view value);
  virtual int32_t Save(CSkinByteStream* stream) const;
  virtual int32_t Load(CSkinByteStream* stream);
  virtual int32_t Copy(const CPropertyMap* other);
  virtual int32_t ToBase64(std::u16string& out) const;
  virtual int32_t FromBase64(std::u16string_view text);
  virtual void Clear();

  bool Lookup(std::u16string_view key, std::u16string& value) const;
  bool Contains(std::u16string_view key) const;
  size_t Count() const { return m_count; }
  uint32_t BucketCount() const { return static_cast<uint32_t>(m_buckets.size()); }
  const std::vector<std::u16string>& KeyOrder() const { return m_keyOrder; }
  // Every association in table order (buckets ascending, each chain newest first).
  void ForEach(const std::function<void(const std::u16string&, const std::u16string&)>& visit) const;

  static uint32_t HashKey(std::u16string_view key);

 private:
  using Association = std::pair<std::u16string, std::u16string>;

  // The framework map's own store: no key order.
  void SetAt(std::u16string_view key, std::u16string_view value);
  void RemoveAll();
  void InitHashTable(uint32_t buckets);
  const Association* Find(std::u16string_view key) const;

  std::vector<std::vector<Association>> m_buckets;
  size_t m_count = 0;
  std::vector<std::u16string> m_keyOrder;
};

}  // namespace toolkit
