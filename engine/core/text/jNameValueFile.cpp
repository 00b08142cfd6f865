#include "engine/core/text/jNameValueFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "engine/core/text/HexText.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace {

constexpr size_t kReadChunkBytes = 4096;
// Room for the longest line we take plus a '\r' and one byte that marks it as too long.
constexpr size_t kLineKeepBytes = jNameValueFile::kMaxLineBytes + 2;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Line breaks inside a name are blanks, for names read from the file and names looked up alike,
// so a name with a carriage return can be found again.
void BlankLineBreaks(std::string& name) {
  for (char& c : name) {
    if (c == '\n' || c == '\r') c = ' ';
  }
}

// The entry name a path stands for: its file-name part in UTF-8, line breaks made blanks so the
// name stays on its line, cut to the longest whole-character prefix that fits the field.
std::string EntryNameOf(std::u16string_view path) {
  std::string name = platform::Utf16ToUtf8(platform::FileNamePart(path));
  BlankLineBreaks(name);
  if (name.size() > jNameValueFile::kMaxNameBytes) {
    size_t cut = jNameValueFile::kMaxNameBytes;
    while (cut > 0 && IsUtf8Continuation(name[cut])) --cut;
    name.resize(cut);
  }
  return name;
}

std::u16string FoldedKey(std::string_view utf8Name) {
  return platform::ToUpper(platform::Utf8ToUtf16(utf8Name));
}

std::string_view NameOf(const jNameValueEntry& entry) {
  const void* end = std::memchr(entry.name, '\0', sizeof(entry.name));
  const size_t length = end ? static_cast<const char*>(end) - entry.name : sizeof(entry.name);
  return std::string_view(entry.name, length);
}

jNameValueEntry MakeEntry(std::string_view name, uint32_t value) {
  jNameValueEntry entry{};
  std::memcpy(entry.name, name.data(), name.size());
  entry.value = value;
  return entry;
}

// One line of the file after the first, "\n" removed. False when the line is not an entry.
bool ParseLine(std::string_view line, std::string_view& name, uint32_t& value) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > jNameValueFile::kMaxLineBytes) return false;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  const size_t blank = line.rfind(' ');
  if (blank == std::string_view::npos || blank == 0) return false;
  name = line.substr(0, blank);
  if (name.size() > jNameValueFile::kMaxNameBytes) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  const std::string valueText(line.substr(blank + 1));
  value = HexToInt(valueText.c_str(), 0, nullptr);
  return true;
}

class LineReader {
 public:
  explicit LineReader(std::FILE* file) : m_file(file) {}

  // The next line without its "\n", at most kLineKeepBytes of it (the rest of a longer line is
  // read and dropped, so it never turns into a line of its own). False at the end or on error.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (m_pos == m_size) {
        if (m_failed || std::feof(m_file)) return any;
        m_size = std::fread(m_buffer, 1, sizeof(m_buffer), m_file);
        m_pos = 0;
        if (m_size == 0) {
          m_failed = std::ferror(m_file) != 0;
          return any && !m_failed;
        }
      }
      any = true;
      const char* start = m_buffer + m_pos;
      const void* newline = std::memchr(start, '\n', m_size - m_pos);
      const size_t take = newline ? static_cast<const char*>(newline) - start : m_size - m_pos;
      if (line.size() < kLineKeepBytes) {
        line.append(start, std::min(take, kLineKeepBytes - line.size()));
      }
      m_pos += take;
      if (newline) {
        ++m_pos;
        return true;
      }
    }
  }

  bool Failed() const { return m_failed; }

 private:
  std::FILE* m_file;
  char m_buffer[kReadChunkBytes];
  size_t m_pos = 0;
  size_t m_size = 0;
  bool m_failed = false;
};

}  // namespace

int32_t jNameValueFile::Read(std::u16string_view path) {
  m_entries.clear();
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return 0;
  try {
    LineReader reader(file);
    std::string line;
    const bool haveLine = reader.Next(line);
    if (!haveLine || line.compare(0, kFirstLinePrefix.size(), kFirstLinePrefix) != 0) {
      std::fclose(file);
      jErrorLogDated("name-value file %s: first line is not \"#1 ...\": %s",
                     platform::ToNativePath(path).c_str(),
                     haveLine ? std::string("\"").append(jLogQuote(line)).append("\"").c_str()
                              : "the file is empty");
      return 0;
    }
    std::unordered_map<std::u16string, size_t> indexByKey;
    int32_t lineNumber = 1;
    while (reader.Next(line)) {
      ++lineNumber;
      std::string_view parsedName;
      uint32_t value = 0;
      if (!ParseLine(line, parsedName, value)) continue;
      std::string name(parsedName);
      BlankLineBreaks(name);
      const auto [it, added] = indexByKey.try_emplace(FoldedKey(name), m_entries.size());
      if (added) {
        m_entries.push_back(MakeEntry(name, value));
      } else {
        m_entries[it->second] = MakeEntry(name, value);  // the last of duplicates wins
      }
    }
    if (reader.Failed()) {
      m_entries.clear();
      jErrorLogDated("name-value file %s: read error after line %d",
                     platform::ToNativePath(path).c_str(), static_cast<int>(lineNumber));
    }
  } catch (const std::bad_alloc&) {
    m_entries.clear();
  }
  std::fclose(file);
  return Count();
}

int32_t jNameValueFile::Write(std::u16string_view path) const {
  platform::AtomicFileWriter writer(path);
  if (!writer.IsOpen()) return 0;
  bool ok = writer.Write(kFirstLine) && writer.Write("\n");
  char hex[16];
  for (size_t i = m_entries.size(); ok && i > 0; --i) {
    const jNameValueEntry& entry = m_entries[i - 1];
    ok = IntToHex(hex, entry.value, 0) != nullptr && writer.Write(NameOf(entry)) &&
         writer.Write(" ") && writer.Write(hex) && writer.Write("\n");
  }
  return ok && writer.Commit() ? 1 : 0;
}

int32_t jNameValueFile::FindName(const std::string& name) const {
  if (name.empty()) return -1;
  const std::u16string wanted = platform::Utf8ToUtf16(name);
  for (size_t i = m_entries.size(); i > 0; --i) {
    if (platform::EqualsNoCase(platform::Utf8ToUtf16(NameOf(m_entries[i - 1])), wanted)) {
      return static_cast<int32_t>(i - 1);
    }
  }
  return -1;
}

int32_t jNameValueFile::Find(std::u16string_view path) const {
  try {
    return FindName(EntryNameOf(path));
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int32_t jNameValueFile::Set(std::u16string_view path, uint32_t value) {
  try {
    const std::string name = EntryNameOf(path);
    if (name.empty()) return -1;
    const int32_t index = FindName(name);
    if (index >= 0) {
      m_entries[static_cast<size_t>(index)].value = value;
      return index;
    }
    m_entries.push_back(MakeEntry(name, value));
    return Count() - 1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

void jNameValueFile::Free() {
  m_entries.clear();
  m_entries.shrink_to_fit();
}

const jNameValueEntry* jNameValueFile::Entry(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &m_entries[static_cast<size_t>(index)];
}
