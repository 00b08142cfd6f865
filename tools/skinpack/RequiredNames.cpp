/*
 * Reads a required-names file line by line into RequiredName entries. "list NAME = WORD ..." lines
 * define word lists. "KIND NAME MODULE [runtime]" lines add one entry, or one per word when NAME
 * contains "{LIST}". Lists are looked up as lines are read, so a list must be defined before it is
 * used. Errors are collected as "origin:line: what" and do not stop parsing.
 */
#include "tools/skinpack/RequiredNames.h"

#include <map>
#include <sstream>

namespace skinpack {

bool ParseRequiredNames(const std::string& text, const std::string& origin,
                        std::vector<RequiredName>& out, std::vector<std::string>& errors) {
  const size_t errorsBefore = errors.size();
  std::map<std::string, std::vector<std::string>> lists;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = origin + ":" + std::to_string(number) + ": ";
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty() || tokens[0].front() == '#') continue;
    if (tokens[0] == "list") {
      if (tokens.size() < 4 || tokens[2] != "=") {
        errors.push_back(where + "expected \"list NAME = WORD ...\"");
        continue;
      }
      // Redefining a list replaces it for the lines that follow.
      lists[tokens[1]] = std::vector<std::string>(tokens.begin() + 3, tokens.end());
      continue;
    }
    bool knownKind = false;
    // The kind must match one of kRequiredKinds exactly.
    for (const char* kind : kRequiredKinds) knownKind = knownKind || tokens[0] == kind;
    const bool runtime = tokens.size() == 4 && tokens[3] == "runtime";
    if (!knownKind || (tokens.size() != 3 && !runtime)) {
      errors.push_back(where + "expected \"KIND NAME MODULE [runtime]\" with a known kind");
      continue;
    }
    if (runtime && tokens[0] != "text") {
      errors.push_back(where + "only texts can be set at run time");
      continue;
    }
    const std::string& name = tokens[1];
    const size_t open = name.find('{');
    // The '}' is searched for from the '{', so a '}' that comes before it is not matched.
    const size_t close = name.find('}', open == std::string::npos ? 0 : open);
    if (open == std::string::npos) {
      out.push_back({tokens[0], name, tokens[2], runtime, number});
      continue;
    }
    // A name without a closing '}' is reported as an unknown list.
    const auto list = close == std::string::npos ? lists.end() : lists.find(name.substr(open + 1, close - open - 1));
    if (list == lists.end()) {
      errors.push_back(where + "unknown list in \"" + name + "\"");
      continue;
    }
    for (const std::string& word : list->second) {
      // With "list DIR = left right", "arrow_{DIR}" gives arrow_left and arrow_right, each
      // carrying the source line number. Only the first {..} in a name is expanded.
      out.push_back({tokens[0], name.substr(0, open) + word + name.substr(close + 1), tokens[2], runtime, number});
    }
  }
  return errors.size() == errorsBefore;
}

}  // namespace skinpack
