#include "tools/common/ArgReader.h"

#include <utility>

namespace toolcommon {

ArgReader::ArgReader(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) m_args.emplace_back(argv[i]);
}

ArgReader::ArgReader(std::vector<std::string> args) : m_args(std::move(args)) {}

bool ArgReader::Next() {
  if (m_next >= m_args.size()) return false;
  m_option = m_next++;
  return true;
}

bool ArgReader::Value(std::string& value) {
  if (m_next >= m_args.size()) {
    m_error = Option() + " needs a value";
    return false;
  }
  value = m_args[m_next++];
  return true;
}

}  // namespace toolcommon
