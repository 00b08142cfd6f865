/*
 * Keeps named settings in a text file of lines name=int:N or name=str:"escaped". The constructor
 * loads the file into m_entries once, keeping each line it cannot parse as an entry with an empty
 * name and the line as raw text. Setters and Remove change the list in memory and mark it dirty;
 * Flush writes parsed entries and then raw lines through an atomic write. Names match without
 * regard to ASCII case. A file that is too large or not UTF-8 is renamed with ".bad" added, and
 * the store starts empty.
 */
#include "platform/files/SettingsStore.h"

#include <charconv>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Readable and writable by the owner only, since the values may hold a login or a password.
constexpr unsigned kSettingsFileMode = 0600;
constexpr std::string_view kIntTag = "int:";
constexpr std::string_view kStrTag = "str:";

// The offset of the first byte that is not part of valid UTF-8, or s.size() when all of s is.
size_t FirstInvalidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    // The lead byte's high bits give the count of continuation bytes: 0xC3 (110xxxxx) takes one,
    // 0xE2 takes two; stray continuation bytes and 0xF8 or above are invalid at once.
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return i;
    }
    for (size_t k = 1; k <= n; ++k) {
      // A sequence cut off by the end of the text is invalid at its lead byte.
      if (i + k >= s.size()) return i;
      const auto d = static_cast<uint8_t>(s[i + k]);
      if ((d & 0xC0) != 0x80) return i;
      // For C3 A9: (0x03 << 6) | 0x29 = 0xE9.
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
      // C0 80 decodes to 0, which needs only one byte, so it is rejected here as overlong.
      return i;
    }
    i += n + 1;
  }
  return s.size();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '=' would split the line when it is read back and a line break would end it; an empty name is
// reserved for kept raw lines.
bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (c == '=' || c == '\n' || c == '\r') return false;
  }
  return true;
}

// Removes the lines kept unparsed whose name part is name; true when there were any.
template <typename Entries>
bool DropKeptLines(Entries& entries, std::string_view name) {
  const size_t before = entries.size();
  // A raw line matches when its text before its first '=' equals name, so "Zoom=int:x", kept
  // because its number did not parse, goes when Zoom is set.
  std::erase_if(entries, [&](const auto& e) {
    if (!e.name.empty()) return false;
    const size_t eq = e.rawLine.find('=');
    return eq != std::string::npos &&
           EqualsNoCaseAscii(std::string_view(e.rawLine).substr(0, eq), name);
  });
  return entries.size() != before;
}

}  // namespace

std::string SettingsStore::EscapeString(std::u16string_view text) {
  std::u16string plain;
  std::string out = "\"";
  // Plain units are converted in runs, and each escape flushes the run first so the output keeps
  // the input's order.
  auto flush = [&] {
    out += Utf16ToUtf8(plain);
    plain.clear();
  };
  for (const char16_t c : text) {
    const char* esc = nullptr;
    switch (c) {
      case u'\\': esc = "\\\\"; break;
      case u'"': esc = "\\\""; break;
      case u'\n': esc = "\\n"; break;
      case u'\r': esc = "\\r"; break;
      case u'\t': esc = "\\t"; break;
      default: break;
    }
    if (esc != nullptr) {
      flush();
      out += esc;
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
      // Control characters and lone surrogate halves travel as \u escapes, so the file stays
      // valid UTF-8 whatever the value holds.
      flush();
      static const char kHex[] = "0123456789abcdef";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      plain.push_back(c);
    }
  }
  flush();
  out += '"';
  return out;
}

bool SettingsStore::UnescapeString(std::string_view quoted, std::u16string& text) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  const std::string_view body = quoted.substr(1, quoted.size() - 2);
  std::u16string out;
  std::string run;
  auto flush = [&] {
    out += Utf8ToUtf16(run);
    run.clear();
  };
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '"') return false;  // an unescaped quote inside
    if (c != '\\') {
      run.push_back(c);
      continue;
    }
    if (++i >= body.size()) return false;
    flush();
    switch (body[i]) {
      case '\\': out.push_back(u'\\'); break;
      case '"': out.push_back(u'"'); break;
      case 'n': out.push_back(u'\n'); break;
      case 'r': out.push_back(u'\r'); break;
      case 't': out.push_back(u'\t'); break;
      case 'u': {
        // The four digits sit at i+1 to i+4, so i+4 must still be inside body.
        if (i + 4 >= body.size()) return false;
        uint32_t v = 0;
        for (int k = 1; k <= 4; ++k) {
          const int h = HexValue(body[i + k]);
          if (h < 0) return false;
          v = v << 4 | static_cast<uint32_t>(h);
        }
        out.push_back(static_cast<char16_t>(v));
        i += 4;
        break;
      }
      default: return false;
    }
  }
  flush();
  text = std::move(out);
  return true;
}

SettingsStore::SettingsStore(std::u16string path) : m_path(std::move(path)) { Load(); }

void SettingsStore::Load() {
  // A missing file leaves the store empty with no message.
  if (!FileExists(m_path)) return;
  const int64_t size = FileSize(m_path);
  std::string contents;
  // A file over the limit is not read at all; contents stays empty and invalid stays 0.
  const bool tooBig = size > kMaxSettingsFileBytes;
  if (!tooBig && !ReadWholeFile(m_path, contents)) {
    DebugOutput(u"Settings: cannot read " + m_path);
    return;
  }
  const size_t invalid = tooBig ? 0 : FirstInvalidUtf8(contents);
  if (tooBig || invalid < contents.size()) {
    const std::u16string bad = m_path + u".bad";
    const bool moved = RenameFile(m_path, bad);
    // Only sizes and offsets: the file's values may hold a login or a password.
    const std::string why =
        tooBig ? " is larger than 1 MiB (" + std::to_string(size) + " bytes, at most " +
                     std::to_string(kMaxSettingsFileBytes) + ")"
               : " is not UTF-8 text (byte " + std::to_string(invalid) + " of " +
                     std::to_string(contents.size()) + ")";
    DebugOutput(u"Settings: " + m_path + Utf8ToUtf16(why) +
                (moved ? u"; kept as " + bad : u"; it could not be renamed"));
    return;
  }
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string_view line(contents.data() + start, end - start);
    // For a last line without '\n', end is contents.size(), so start passes the end and the loop
    // stops.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    Entry entry;
    const size_t eq = line.find('=');
    bool parsed = false;
    // A line without '=' or with an unusable name is kept raw.
    if (eq != std::string_view::npos && IsValidName(line.substr(0, eq))) {
      const std::string_view value = line.substr(eq + 1);
      if (value.substr(0, kIntTag.size()) == kIntTag) {
        const std::string_view digits = value.substr(kIntTag.size());
        const auto [ptr, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), entry.number);
        // The whole rest must be the number: "int:" and "int:12x" fail, as does a value outside
        // the field's range; a leading '-' is accepted.
        parsed = ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty();
        entry.isInt = true;
      } else if (value.substr(0, kStrTag.size()) == kStrTag) {
        parsed = UnescapeString(value.substr(kStrTag.size()), entry.text);
        entry.isInt = false;
      }
    }
    if (parsed) {
      entry.name = std::string(line.substr(0, eq));
      // A name written twice (a hand edit, an older program) means its last value; it keeps
      // the place and spelling of its first line, and is written once from now on.
      if (Entry* earlier = Find(entry.name)) {
        earlier->isInt = entry.isInt;
        earlier->number = entry.number;
        earlier->text = std::move(entry.text);
        continue;
      }
    } else {
      // Clearing drops any half-parsed fields; the empty name is what marks the entry as raw.
      entry = Entry{};
      entry.rawLine = std::string(line);
    }
    m_entries.push_back(std::move(entry));
  }
}

SettingsStore::Entry* SettingsStore::Find(std::string_view name) {
  for (Entry& e : m_entries) {
    if (!e.name.empty() && EqualsNoCaseAscii(e.name, name)) return &e;
  }
  return nullptr;
}

const SettingsStore::Entry* SettingsStore::Find(std::string_view name) const {
  // The const overload reuses the search and hands back a const pointer.
  return const_cast<SettingsStore*>(this)->Find(name);
}

int32_t SettingsStore::GetInt(std::string_view name, int32_t fallback) const {
  const Entry* e = Find(name);
  // A value of the other type gives the fallback, although Has still reports the name as present.
  return e != nullptr && e->isInt ? e->number : fallback;
}

std::u16string SettingsStore::GetString(std::string_view name,
                                        std::u16string_view fallback) const {
  const Entry* e = Find(name);
  return e != nullptr && !e->isInt ? e->text : std::u16string(fallback);
}

bool SettingsStore::Has(std::string_view name) const { return Find(name) != nullptr; }

void SettingsStore::SetInt(std::string_view name, int32_t value) {
  if (!IsValidName(name)) return;
  Entry* e = Find(name);
  // An unchanged value leaves the store clean, so Flush writes nothing.
  if (e != nullptr && e->isInt && e->number == value) return;
  // Raw lines of the name are dropped so that the file ends with one line for it; the search runs
  // again because the erase can move entries.
  DropKeptLines(m_entries, name);
  e = Find(name);
  if (e == nullptr) {
    m_entries.push_back(Entry{std::string(name), true, 0, {}, {}});
    e = &m_entries.back();
  }
  e->isInt = true;
  e->number = value;
  e->text.clear();
  m_dirty = true;
}

void SettingsStore::SetString(std::string_view name, std::u16string_view value) {
  if (!IsValidName(name)) return;
  Entry* e = Find(name);
  if (e != nullptr && !e->isInt && e->text == value) return;
  DropKeptLines(m_entries, name);
  e = Find(name);
  if (e == nullptr) {
    m_entries.push_back(Entry{std::string(name), false, 0, {}, {}});
    e = &m_entries.back();
  }
  e->isInt = false;
  e->number = 0;
  e->text = value;
  m_dirty = true;
}

bool SettingsStore::Remove(std::string_view name) {
  // Every line of the name goes, the ones kept unparsed too, so that no older line of it
  // comes back as its value at the next read.
  const bool kept = DropKeptLines(m_entries, name);
  const size_t before = m_entries.size();
  std::erase_if(m_entries, [&](const Entry& e) {
    return !e.name.empty() && EqualsNoCaseAscii(e.name, name);
  });
  // True when either a raw line or a parsed entry was removed.
  const bool removed = kept || m_entries.size() != before;
  // An earlier change that is not yet written keeps the store dirty.
  m_dirty = m_dirty || removed;
  return removed;
}

bool SettingsStore::Flush() {
  if (!m_dirty) return true;
  // A store without a path (a tool's defaults) lives in memory: nothing to write or report.
  if (m_path.empty()) {
    m_dirty = false;
    return true;
  }
  std::string text;
  for (const Entry& e : m_entries) {
    // Parsed entries are written first and raw lines after them, so kept lines move to the end of
    // the file at the first write.
    if (e.name.empty()) continue;
    text += e.name;
    text += '=';
    if (e.isInt) {
      text += kIntTag;
      text += std::to_string(e.number);
    } else {
      text += kStrTag;
      text += EscapeString(e.text);
    }
    text += '\n';
  }
  for (const Entry& e : m_entries) {
    if (e.name.empty()) text += e.rawLine + '\n';
  }
  const std::u16string folder(FolderPart(m_path));
  // The settings folder is created when needed; only the write itself reports failure.
  if (!folder.empty()) CreateFolders(folder);
  if (!WriteFileAtomically(m_path, text, kSettingsFileMode)) {
    DebugOutput(u"Settings: cannot write " + m_path);
    return false;
  }
  // On failure m_dirty stays set, so the next Flush tries again.
  m_dirty = false;
  return true;
}

}  // namespace platform
