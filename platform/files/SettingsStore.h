// One registry key kept as a file: typed named values, read once when opened and written whole
// by Flush. The file is UTF-8 text, one value a line:
//
//   Name=int:-12
//   Name=str:"text with \" \\ \n \r \t and \u00e9 escapes"
//
// Names match without regard to ASCII case and keep the spelling they were first given. Lines
// that do not parse (a newer program's, a hand edit) are kept as they stand and written back
// after the values, so nothing a user put there is lost. A file over kMaxSettingsFileBytes or
// not valid UTF-8 is not read: it is renamed to "<file>.bad" (with a debug-output line) and
// the key starts empty.
//
// Flush writes a temporary file and renames it over the key, mode 0600 (settings may hold a
// login): a crash or a full disk leaves the previous file whole. Flush writes only when
// something changed. A store made with an empty path is kept in memory only: it reads nothing
// and its Flush writes nothing and succeeds. Not thread-safe: the owner serialises use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int64_t kMaxSettingsFileBytes = 1 << 20;

class SettingsStore {
 public:
  // Reads path when it exists; a missing file is an empty key.
  explicit SettingsStore(std::u16string path);

  const std::u16string& Path() const { return m_path; }

  int32_t GetInt(std::string_view name, int32_t fallback) const;
  std::u16string GetString(std::string_view name, std::u16string_view fallback) const;
  bool Has(std::string_view name) const;
  // A value of the other type under the same name is replaced.
  void SetInt(std::string_view name, int32_t value);
  void SetString(std::string_view name, std::u16string_view value);
  bool Remove(std::string_view name);

  // Writes the key when it changed; true when the file holds the values afterwards.
  bool Flush();
  bool IsDirty() const { return m_dirty; }

  // The line format, for the store's own reading and for tests.
  static std::string EscapeString(std::u16string_view text);
  // False for a string that is not a whole quoted, well-escaped value.
  static bool UnescapeString(std::string_view quoted, std::u16string& text);

 private:
  struct Entry {
    std::string name;   // empty: a kept line
    bool isInt = true;
    int32_t number = 0;
    std::u16string text;
    std::string rawLine;  // kept lines only
  };
  void Load();
  Entry* Find(std::string_view name);
  const Entry* Find(std::string_view name) const;

  std::u16string m_path;
  std::vector<Entry> m_entries;
  bool m_dirty = false;
};

}  // namespace platform
