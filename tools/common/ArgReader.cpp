/*
 * Reads arguments through two cursors over the stored list: m_option indexes the current option
 * and m_next the first argument not yet read. Next() sets m_option from m_next, and Value() reads
 * from m_next and then advances it, so Option() still names the option when an error message is
 * built.
 */
#include "tools/common/ArgReader.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/OptionWords.h"

namespace toolcommon {

ArgReader::ArgReader(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) m_args.emplace_back(argv[i]);
}

ArgReader::ArgReader(std::vector<std::string> args) : m_args(std::move(args)) {}

bool ArgReader::Next() {
  if (m_next >= m_args.size()) return false;
  // Whatever Value() consumed has already moved m_next past it, so the next option starts after
  // the previous option's value.
  m_option = m_next++;
  return true;
}

bool ArgReader::Value(std::string& value) {
  if (m_next >= m_args.size()) {
    m_error = platform::OptionNeedsValue(Option());
    return false;
  }
  value = m_args[m_next++];
  return true;
}

bool ArgReader::IntegerValue(long long low, long long high, long long& value) {
  std::string text;
  if (!Value(text)) return false;
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  // Rejects empty text, which strtoll would read as 0, and trailing characters: "12x" stops at
  // 'x'. errno is cleared first so that only this call's ERANGE counts. On failure value keeps its
  // old content.
  if (text.empty() || *end != '\0' || errno == ERANGE || number < low || number > high) {
    m_error = "bad " + Option() + " " + text + " (" + std::to_string(low) + " to " +
              std::to_string(high) + ")";
    return false;
  }
  value = number;
  return true;
}

}  // namespace toolcommon
