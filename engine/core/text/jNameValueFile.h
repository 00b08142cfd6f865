// A tiny store of (name, 32-bit value) pairs kept in a text file, such as the "layers" file in
// the program folder that remembers, per map file name, the mask of the layers switched off.
//
// File (8-bit text, lines ending in "\n"):
//   line 1:  "#1 !dont edit 1st line!"  (a reader accepts any first line beginning "#1 ")
//   then:    name, one blank, the value in lowercase hexadecimal ("0" for 0), e.g. "My City.dcm 1f"
// A line is split at its last blank, so names may contain blanks. Names are UTF-8 of at most 63
// bytes. Reading skips lines without a blank, with an empty name, with a name over 63 bytes, or
// longer than 254 bytes (a long line is skipped whole, never split); of duplicate names the last
// line wins.
//
// Invariant: no two entries have names that are equal without regard to case, so the file never
// holds duplicates. Entries are keyed by the file-name part of a path (after the last '\' or
// '/'), turned into UTF-8 with line breaks made blanks; Set cuts a longer name to 63 bytes on a
// character boundary (Find does the same), so two long names with the same first 63 bytes share
// an entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct jNameValueEntry {
  static constexpr size_t kNameBytes = 64;  // terminator included

  char name[kNameBytes];  // UTF-8
  uint32_t value;
};
static_assert(sizeof(jNameValueEntry) == 68);

class jNameValueFile {
 public:
  static constexpr size_t kMaxNameBytes = jNameValueEntry::kNameBytes - 1;
  static constexpr size_t kMaxLineBytes = 254;
  static constexpr std::string_view kFirstLine = "#1 !dont edit 1st line!";
  static constexpr std::string_view kFirstLinePrefix = "#1 ";

  // Replaces the entries by those of the file; returns the entry count, 0 (and no entries) when
  // the file cannot be opened or read or its first line does not begin with "#1 ".
  int32_t Read(std::u16string_view path);
  // Writes the first line, then one line per entry from the last to the first. 1 when the whole
  // file was written, 0 on any failure (the file on disk is then unchanged).
  int32_t Write(std::u16string_view path) const;
  // Index of the entry named by the path's file-name part, without regard to case; -1 when none.
  int32_t Find(std::u16string_view path) const;
  // Sets the value of the entry Find gives, else appends one named by the path's file-name part.
  // Returns the entry's index, or -1 when the path has no file-name part or memory ran out.
  int32_t Set(std::u16string_view path, uint32_t value);
  void Free();

  int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
  // Null when index is out of range.
  const jNameValueEntry* Entry(int32_t index) const;

 private:
  // May throw std::bad_alloc; the public operations catch it.
  int32_t FindName(const std::string& utf8Name) const;

  std::vector<jNameValueEntry> m_entries;
};
