/*
 * Keeps named, typed setting records in one engine block that AppendRecord, used by every Add
 * method, grows by one zeroed record at a time. Check-list and single-choice records also own a
 * separate choice array, which Free gives back. Find matches names without regard to case through
 * Equals and OAFieldText, and SetFromText writes a found record according to its type. Text fields
 * are written by CopyToField, which cuts them to fit and zero-pads them.
 */
#include "engine/core/OASettings.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/core/jAlloc.h"
#include "platform/Text.h"

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Copies text into a field of capacity characters, cut to fit with its terminator; a cut never
// leaves half a surrogate pair behind.
void CopyToField(char16_t* field, size_t capacity, const char16_t* text) {
  size_t length = 0;
  if (text != nullptr) {
    while (length + 1 < capacity && text[length] != 0) ++length;
    // text[length] is non-zero only when the text goes on past the field. Example: with capacity
    // 64 the loop stops at 63; if text[63] is not 0 and text[62] is a high surrogate, only 62
    // characters are kept.
    if (text[length] != 0 && length > 0 && IsHighSurrogate(text[length - 1])) --length;
    std::memcpy(field, text, length * sizeof(char16_t));
  }
  // Zeroes the terminator and every unused character, so a null text leaves an empty, all-zero
  // field.
  std::memset(field + length, 0, (capacity - length) * sizeof(char16_t));
}

bool Equals(const char16_t* field, size_t capacity, const char16_t* text) {
  // A null text matches nothing; the field is read only up to its terminator or its capacity.
  return text != nullptr && platform::EqualsNoCase(OAFieldText(field, capacity),
                                                   std::u16string_view(text));
}

}  // namespace

std::u16string_view OAFieldText(const char16_t* field, size_t capacity) {
  size_t length = 0;
  while (length < capacity && field[length] != 0) ++length;
  return std::u16string_view(field, length);
}

// ---- OAChoiceList ----

void OAChoiceList::SelectText(const char16_t* text) {
  for (int32_t i = 0; i < Count(); ++i) {
    // Every item is rewritten, so several items with the same text (ignoring case) all end up
    // selected, even in a single-choice list.
    m_items[i].selected = Equals(m_items[i].text, kTextChars, text) ? 1 : 0;
  }
}

void OAChoiceList::SelectIndices(const int32_t* indices, int32_t count) {
  for (int32_t i = 0; i < Count(); ++i) m_items[i].selected = 0;
  if (indices == nullptr) return;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t index = indices[k];
    if (index >= 0 && index < Count()) m_items[index].selected = 1;
  }
}

OAChoiceList::Item* OAChoiceList::FirstSelected() const {
  const int32_t index = FirstSelectedIndex();
  return index < 0 ? nullptr : &m_items[index];
}

int32_t OAChoiceList::FirstSelectedIndex() const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (m_items[i].selected) return i;
  }
  return -1;
}

// ---- OASettings ----

OASettings::OASettings(OASettings&& other) noexcept
    : m_records(std::exchange(other.m_records, nullptr)),
      m_count(std::exchange(other.m_count, 0)) {}

OASettings& OASettings::operator=(OASettings&& other) noexcept {
  if (this != &other) {
    // Gives back this table's own blocks before taking over the other's; the self-move check keeps
    // a table from freeing its own records.
    Free();
    m_records = std::exchange(other.m_records, nullptr);
    m_count = std::exchange(other.m_count, 0);
  }
  return *this;
}

OASettingRecord* OASettings::Find(const char16_t* name) const {
  if (name == nullptr || m_records == nullptr) return nullptr;
  for (int32_t i = 0; i < m_count; ++i) {
    // The search is linear and the first match wins, so a later record whose name differs only in
    // case is never found.
    if (Equals(m_records[i].name, OASettingRecord::kNameChars, name)) return &m_records[i];
  }
  return nullptr;
}

int32_t OASettings::SetFromText(const char16_t* name, const char16_t* text) {
  OASettingRecord* record = Find(name);
  if (record == nullptr) return 0;
  switch (record->type) {
    case kOASettingSwitch:
      if (text == nullptr) {
        record->switchValue = record->switchValue ? 0 : 1;
      } else {
        // Only exactly "1" gives 1, while "10" or "true" give 0; text[1] is read only when text[0]
        // is '1'.
        record->switchValue = (text[0] == u'1' && text[1] == 0) ? 1 : 0;
      }
      break;
    case kOASettingText:
      CopyToField(record->text, OASettingRecord::kTextChars, text);
      break;
    case kOASettingCheckList:
    case kOASettingSingleChoice:
      record->Choices().SelectText(text);
      break;
    // Returns before marking the record changed, so a record of an unknown type is never flagged.
    default:
      return 0;
  }
  record->changed = 1;
  return 1;
}

void OASettings::Free() {
  for (int32_t i = 0; i < m_count; ++i) {
    OASettingRecord& record = m_records[i];
    // A list owns its array whatever its count, so an empty one is not leaked either.
    if ((record.type == kOASettingCheckList || record.type == kOASettingSingleChoice) &&
        record.choices != nullptr) {
      jFree(record.choices, __FILE__, __LINE__);
    }
    record.choices = nullptr;
    record.choiceCount = 0;
  }
  if (m_records != nullptr) jFree(m_records, __FILE__, __LINE__);
  m_records = nullptr;
  m_count = 0;
}

OASettingRecord* OASettings::AppendRecord(int32_t type, const char16_t* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  // Keeps (m_count + 1) * sizeof(OASettingRecord) within a 32-bit byte count. With 408-byte
  // records the limit is 10526879, so the largest block is 10526879 * 408 = 4294966632 bytes.
  constexpr int32_t kMaxRecords =
      static_cast<int32_t>(std::numeric_limits<uint32_t>::max() / sizeof(OASettingRecord)) - 1;
  if (m_count >= kMaxRecords) return nullptr;
  const uint32_t bytes = static_cast<uint32_t>((m_count + 1) * sizeof(OASettingRecord));
  void* grown = jRealloc(m_records, bytes, __FILE__, __LINE__);
  if (grown == nullptr) return nullptr;  // the old array stays with the table
  m_records = static_cast<OASettingRecord*>(grown);
  // Growing can move the block, so pointers returned by earlier Adds are stale from here on.
  OASettingRecord* record = &m_records[m_count++];
  std::memset(record, 0, sizeof(*record));
  record->type = type;
  CopyToField(record->name, OASettingRecord::kNameChars, name);
  return record;
}

OASettingRecord* OASettings::AddSwitch(const char16_t* name, bool on) {
  OASettingRecord* record = AppendRecord(kOASettingSwitch, name);
  if (record != nullptr) record->switchValue = on ? 1 : 0;
  return record;
}

OASettingRecord* OASettings::AddText(const char16_t* name, const char16_t* text) {
  OASettingRecord* record = AppendRecord(kOASettingText, name);
  if (record != nullptr) CopyToField(record->text, OASettingRecord::kTextChars, text);
  return record;
}

OASettingRecord* OASettings::AddChoices(int32_t type, const char16_t* name,
                                        const char16_t* const* texts, int32_t count) {
  if (type != kOASettingCheckList && type != kOASettingSingleChoice) return nullptr;
  if (name == nullptr || name[0] == 0) return nullptr;
  constexpr int32_t kMaxChoices =
      static_cast<int32_t>(std::numeric_limits<uint32_t>::max() / sizeof(OAChoiceList::Item));
  // The bound keeps count * 130 bytes within the 32-bit byte count passed to jCalloc.
  if (count < 0 || count > kMaxChoices) return nullptr;

  OAChoiceList::Item* items = nullptr;
  if (count > 0) {
    items = static_cast<OAChoiceList::Item*>(
        jCalloc(static_cast<uint32_t>(count), sizeof(OAChoiceList::Item), __FILE__, __LINE__));
    if (items == nullptr) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
      CopyToField(items[i].text, OAChoiceList::kTextChars, texts ? texts[i] : nullptr);
      items[i].selected = 0;
      items[i].spare = 0;
    }
  }
  // The record is appended only after the choices are built, so a failure here frees them and
  // leaves the table as it was.
  OASettingRecord* record = AppendRecord(type, name);
  if (record == nullptr) {
    if (items != nullptr) jFree(items, __FILE__, __LINE__);
    return nullptr;
  }
  record->choices = items;
  record->choiceCount = count;
  return record;
}
