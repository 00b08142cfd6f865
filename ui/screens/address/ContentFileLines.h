// The data lines of one content text file, as the address index reads them: a file beside the
// map (every line counts, blank ones too; a line longer than 255 bytes is read in pieces of 255
// bytes, each a line) or an entry of the map archive ("*" and its name; lines are the non-empty
// pieces between line feeds). The header line is skipped; data lines are numbered from 1.
// Every line handed out is zero-ended and at most kContentLineBytes - 1 bytes long.
#pragma once

#include <cstdint>
#include <cstdio>

class jChartSet;
class jContext;

namespace screens {

inline constexpr int kContentLineBytes = 256;
// A content entry larger than this is refused before anything is allocated.
inline constexpr uint64_t kMaxContentEntryBytes = 64ull << 20;

class ContentFileLines {
 public:
  ContentFileLines() = default;
  ~ContentFileLines();
  ContentFileLines(const ContentFileLines&) = delete;
  ContentFileLines& operator=(const ContentFileLines&) = delete;

  // Opens the file or entry (of mapSet's archive; both needed) and skips its header; false
  // when either fails.
  bool Open(jContext* context, jChartSet* mapSet, const char* source);
  // The next data line into line (kContentLineBytes) with its number; false at the end.
  bool Next(char* line, int32_t& number);

 private:
  std::FILE* m_file = nullptr;
  char* m_text = nullptr;  // engine block of the entry, zero-ended
  uint64_t m_size = 0;
  uint64_t m_offset = 0;
  int32_t m_number = 0;
};

// The archive of the map set, reopened when it was closed to be reopened on demand; or null.
void* OpenMapArchive(jContext& context, jChartSet& mapSet);
// As ReadArchiveText, with the entry's size (without the added zero).
char* ReadArchiveEntry(void* archive, const char* entryName, uint64_t& size);

}  // namespace screens
