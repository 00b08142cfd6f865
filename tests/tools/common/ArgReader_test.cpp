/*
 * Tests the option reader's contract. Next steps from one option to the next, and Value or
 * IntegerValue takes the word after the current option. A failed read leaves the output variable
 * as it was, sets Error and makes Next return false. Built from argc and argv, the reader skips
 * the program name; built from a vector, it starts at the first word.
 */
#include "tools/common/ArgReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toolcommon::ArgReader;

TEST(ArgReader, ReadsOptionsAndTheirValuesInOrder) {
  ArgReader args(std::vector<std::string>{"--out", "a.wav", "--city", "--ms", "40"});
  std::vector<std::string> seen;
  // Value moves the reader past the value word, which is why "--city" comes next and is not taken
  // as the value of "--out".
  while (args.Next()) {
    std::string value;
    if (args.Is("--city")) {
      seen.push_back("city");
    } else {
      ASSERT_TRUE(args.Value(value)) << args.Option();
      seen.push_back(args.Option() + "=" + value);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"--out=a.wav", "city", "--ms=40"}));
  EXPECT_FALSE(args.Next());
}

TEST(ArgReader, AValueMissingAtTheEndIsAnError) {
  ArgReader args(std::vector<std::string>{"--ms"});
  ASSERT_TRUE(args.Next());
  std::string value = "kept";
  EXPECT_FALSE(args.Value(value));
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(args.Error(), "--ms needs a value");
  // The failed read ends the walk, so a loop like the one above stops at the error.
  EXPECT_FALSE(args.Next());
}

TEST(ArgReader, IntegerValuesAreWholeNumbersInTheirRange) {
  // The bounds are inclusive: 1 and 65535 pass, while 0 and 65536 fail. A leading plus sign is
  // allowed. Trailing text fails, as does the empty word and a number too long for long long.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"1", true},      {"65535", true}, {"+7", true}, {"0", false},
      {"65536", false}, {"12x", false},  {"", false},  {"99999999999999999999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ArgReader args(std::vector<std::string>{"--port", c.text});
    ASSERT_TRUE(args.Next());
    long long value = -1;
    EXPECT_EQ(args.IntegerValue(1, 65535, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, std::stoll(c.text));
    } else {
      EXPECT_EQ(value, -1);
      // The message names the option, the text as it was given and the inclusive range.
      EXPECT_EQ(args.Error(), std::string("bad --port ") + c.text + " (1 to 65535)");
    }
  }
  ArgReader missing(std::vector<std::string>{"--port"});
  ASSERT_TRUE(missing.Next());
  long long value = 0;
  EXPECT_FALSE(missing.IntegerValue(1, 65535, value));
  EXPECT_EQ(missing.Error(), "--port needs a value");
}

TEST(ArgReader, KnowsHelpAndSkipsTheProgramName) {
  char program[] = "tool";
  char help[] = "-h";
  char* argv[] = {program, help};
  // argv[0] is the program name and Next never returns it, so -h is the only option seen.
  ArgReader args(2, argv);
  ASSERT_TRUE(args.Next());
  EXPECT_TRUE(args.IsHelp());
  EXPECT_FALSE(args.Next());
  ArgReader none(std::vector<std::string>{});
  EXPECT_FALSE(none.Next());
}

}  // namespace
