// The required-names file: its syntax, and that it lists every "@" text the program's sources
// ask for, so a new text in the code cannot be forgotten in the skin.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tools/skinpack/RequiredNames.h"

namespace {

TEST(RequiredNames, ListsExpandAndBadLinesAreNamed) {
  std::vector<skinpack::RequiredName> names;
  std::vector<std::string> errors;
  EXPECT_FALSE(skinpack::ParseRequiredNames(
      "# comment\nlist legs = Start Finish\nimage Leg_{legs} ui/Legend\ntext quick1_txt ui/Menu2 runtime\n"
      "menu a\nimage x_{none} m\ncolour red m\nimage y m runtime\nlist bad\n",
      "r.txt", names, errors));
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].name, "Leg_Start");
  EXPECT_EQ(names[1].name, "Leg_Finish");
  EXPECT_EQ(names[1].module, "ui/Legend");
  EXPECT_TRUE(names[2].runtime);
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0].rfind("r.txt:5:", 0), 0u);
  EXPECT_EQ(errors[1], "r.txt:6: unknown list in \"x_{none}\"");
  EXPECT_EQ(errors[2].rfind("r.txt:7:", 0), 0u);
  EXPECT_EQ(errors[3], "r.txt:8: only texts can be set at run time");
  EXPECT_EQ(errors[4].rfind("r.txt:9:", 0), 0u);
}

TEST(RequiredNames, EveryAtTextOfTheProgramIsListed) {
  std::string text;
  // The test uses the real required.txt from the source tree, so a change to it or to the sources
  // is caught here.
  ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_SOURCE_DIR "/data/skin/required.txt"), text));
  std::vector<skinpack::RequiredName> names;
  std::vector<std::string> errors;
  ASSERT_TRUE(skinpack::ParseRequiredNames(text, "required.txt", names, errors)) << errors.front();
  std::set<std::string> texts;
  for (const auto& n : names) {
    if (n.kind == "text") texts.insert(n.name);
  }
  // A UTF-16 literal u"@key" names a skin text.
  const std::string opening = "u\"@";
  auto isKeyChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  int found = 0;
  for (const char* folder : {"ui", "shell", "host", "engine"}) {
    // The directory iterator without an error_code throws if one of these folders is missing,
    // which fails the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ORTNAV_SOURCE_DIR) + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream source;
      source << in.rdbuf();
      const std::string code = source.str();
      // The search restarts one character past the last match, so overlapping or adjacent literals
      // are all visited.
      for (size_t at = code.find(opening); at != std::string::npos; at = code.find(opening, at + 1)) {
        size_t end = at + opening.size();
        while (end < code.size() && isKeyChar(code[end])) ++end;
        // A candidate is skipped if no key character follows the opening, if the file ends, or if
        // the key is not closed at once by a quote. For example, u"@a b" stops at the space and
        // does not count.
        if (end == at + opening.size() || end >= code.size() || code[end] != '"') continue;
        const std::string key = code.substr(at + opening.size(), end - at - opening.size());
        ++found;
        EXPECT_TRUE(texts.count(key)) << entry.path().string() << " asks for @" << key;
      }
    }
  }
  // This guards against a scan that matches nothing, for instance after a folder move, which would
  // otherwise pass with no checks.
  EXPECT_GT(found, 0);
}

}  // namespace
