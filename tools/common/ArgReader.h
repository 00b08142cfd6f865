#pragma once

// Reads a tool's command line one option at a time. Each tool keeps its own options, messages
// and exit codes; the reader holds what they all share: "--help" and "-h" ask for the usage, and
// an option that takes a value fails with "OPTION needs a value" when the line ends before it.
//
//   toolcommon::ArgReader args(argc, argv);
//   while (args.Next()) {
//     if (args.IsHelp()) ...
//     if (args.Is("--out")) { if (!args.Value(out)) return Fail(args.Error()); }
//   }

#include <string>
#include <vector>

namespace toolcommon {

class ArgReader {
 public:
  // argv[0], the program, is not an option.
  ArgReader(int argc, char** argv);
  explicit ArgReader(std::vector<std::string> args);

  // Moves to the next option; false when there is none.
  bool Next();
  // The current option (still the option after Value()).
  const std::string& Option() const { return m_args[m_option]; }
  bool Is(const char* name) const { return Option() == name; }
  bool IsHelp() const { return Is("--help") || Is("-h"); }
  // Takes the argument after the current option as its value; false, with Error() set, when
  // there is none.
  bool Value(std::string& value);
  // Takes the value as a whole decimal number from low to high; false, with Error() set and
  // value unchanged, when there is none or it is not such a number.
  bool IntegerValue(long long low, long long high, long long& value);
  // "OPTION needs a value" after a failed Value(); "bad OPTION TEXT (LOW to HIGH)" after an
  // IntegerValue() that got no such number.
  const std::string& Error() const { return m_error; }

 private:
  std::vector<std::string> m_args;
  size_t m_option = 0;  // the current option
  size_t m_next = 0;    // the argument after it and its value, if it took one
  std::string m_error;
};

}  // namespace toolcommon
