// The settings table the options screens edit without knowing what each setting means: a flat
// array of typed, named records (on-off switches, texts, check lists and single choices). The
// shell fills it from the engine's state before the options screens open and reads back the
// records whose changed byte is set.
//
// Ownership: the table owns its record array (one engine block) and every check-list and
// single-choice record owns its choice array (one engine block each); Free, or the destructor,
// gives them all back. Record pointers stay valid until the next Add.
//
// Layout: a record is type, 64-character name, changed byte, switch byte, 129-character text,
// choice-array pointer and choice count: 400 bytes where pointers take 4 bytes; here the 8-byte
// pointer's alignment makes it 408. A choice item is 130 bytes on every platform. Names are
// compared without regard to case; texts longer than their field are cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// The text of a fixed field of a record or choice: up to its terminator, never past the field.
std::u16string_view OAFieldText(const char16_t* field, size_t capacity);

// Values of OASettingRecord::type; other values are never set by the table and are ignored.
enum OASettingType : int32_t {
  kOASettingSwitch = 1,        // on-off, switchValue 0 or 1
  kOASettingText = 2,          // text
  kOASettingCheckList = 3,     // any number of choices selected
  kOASettingSingleChoice = 4,  // one choice selected
};

// A choice list: a borrowed view of a record's choice array and its count. The operations
// change the items' selected bytes in place.
class OAChoiceList {
 public:
  static constexpr size_t kTextChars = 64;  // terminator included

  struct Item {
    char16_t text[kTextChars];
    uint8_t selected;  // 0 or 1
    uint8_t spare;
  };

  OAChoiceList() = default;
  OAChoiceList(Item* items, int32_t count) : m_items(items), m_count(items ? count : 0) {}

  Item* Items() const { return m_items; }
  int32_t Count() const { return m_count > 0 ? m_count : 0; }

  // Selects each choice whose text equals text without regard to case and unselects the rest;
  // a null text unselects all.
  void SelectText(const char16_t* text);
  // Unselects every choice, then selects those whose index is listed; indices below 0 or not
  // below the count are skipped.
  void SelectIndices(const int32_t* indices, int32_t count);
  Item* FirstSelected() const;
  // -1 when nothing is selected.
  int32_t FirstSelectedIndex() const;

 private:
  Item* m_items = nullptr;
  int32_t m_count = 0;
};

static_assert(sizeof(OAChoiceList::Item) == 130);
static_assert(std::is_trivially_copyable_v<OAChoiceList::Item>);

struct OASettingRecord {
  static constexpr size_t kNameChars = 64;   // terminator included
  static constexpr size_t kTextChars = 129;  // terminator included

  int32_t type;
  char16_t name[kNameChars];
  uint8_t changed;      // set to 1 by OASettings::SetFromText
  uint8_t switchValue;  // type 1
  char16_t text[kTextChars];  // type 2
  OAChoiceList::Item* choices;  // types 3 and 4, owned
  int32_t choiceCount;

  OAChoiceList Choices() { return OAChoiceList(choices, choiceCount); }
};

static_assert(std::is_trivially_copyable_v<OASettingRecord>);
static_assert(offsetof(OASettingRecord, name) == 4);
static_assert(offsetof(OASettingRecord, changed) == 132);
static_assert(offsetof(OASettingRecord, switchValue) == 133);
static_assert(offsetof(OASettingRecord, text) == 134);
static_assert(offsetof(OASettingRecord, choices) == 392);
static_assert(sizeof(OASettingRecord) == (sizeof(void*) == 4 ? 400 : 408));

class OASettings {
 public:
  OASettings() = default;
  ~OASettings() { Free(); }
  OASettings(const OASettings&) = delete;
  OASettings& operator=(const OASettings&) = delete;
  OASettings(OASettings&& other) noexcept;
  OASettings& operator=(OASettings&& other) noexcept;

  OASettingRecord* Records() const { return m_records; }
  int32_t Count() const { return m_count; }

  // The first record, in table order, whose name equals name without regard to case; null for a
  // null name or when none does.
  OASettingRecord* Find(const char16_t* name) const;

  // Sets the named record from text and marks it changed; 1 when set, 0 when no record has that
  // name or its type is not one of the four. Switch: "1" gives 1, any other text 0, a null text
  // toggles. Text: copied, cut to 128 characters (null: empty). Choices: SelectText.
  int32_t SetFromText(const char16_t* name, const char16_t* text);

  // Gives back every choice array and the record array; the table is then empty.
  void Free();

  // Building the table. Each appends one record (its name cut to 63 characters, unchanged) and
  // returns it, or null when the name is null or empty, the type is wrong, or memory ran out;
  // the table is unchanged on failure.
  OASettingRecord* AddSwitch(const char16_t* name, bool on);
  OASettingRecord* AddText(const char16_t* name, const char16_t* text);
  // type is kOASettingCheckList or kOASettingSingleChoice; texts holds count choice texts (a
  // null entry is an empty choice), each cut to 63 characters, none selected.
  OASettingRecord* AddChoices(int32_t type, const char16_t* name, const char16_t* const* texts,
                              int32_t count);

 private:
  OASettingRecord* AppendRecord(int32_t type, const char16_t* name);

  OASettingRecord* m_records = nullptr;  // engine block
  int32_t m_count = 0;
};
