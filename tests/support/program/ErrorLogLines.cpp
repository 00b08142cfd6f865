/*
 * Reads the program's error log, splits it at '\n' and strips the leading date where one is found.
 * The text form joins the stripped lines back together.
 */
#include "tests/support/program/ErrorLogLines.h"

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"

namespace testsupport {

namespace {
constexpr std::string_view kDateSeparator = " -- ";
}  // namespace

void ClearErrorLog() { platform::RemoveFile(jErrorLogPath()); }

std::vector<std::string> ErrorLogLines() {
  std::string text;
  // An unreadable or missing log gives no lines rather than a failure.
  if (!platform::ReadWholeFile(jErrorLogPath(), text)) return {};
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Dated lines start with the date; undated ones are taken whole.
    const size_t separator = line.find(kDateSeparator);
    // Only a separator at offset 16 marks a date, so a " -- " later in an undated message stays.
    if (separator == 16) line.erase(0, separator + kDateSeparator.size());
    lines.push_back(std::move(line));
    // A final '\n' adds no empty last line, because the loop stops at the text's end.
    start = end + 1;
  }
  return lines;
}

std::string ErrorLogText() {
  std::string text;
  for (const std::string& line : ErrorLogLines()) text += line + "\n";
  return text;
}

}  // namespace testsupport
