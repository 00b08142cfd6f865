#include "tools/common/ArgReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toolcommon::ArgReader;

TEST(ArgReader, ReadsOptionsAndTheirValuesInOrder) {
  ArgReader args(std::vector<std::string>{"--out", "a.wav", "--city", "--ms", "40"});
  std::vector<std::string> seen;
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
  EXPECT_FALSE(args.Next());
}

TEST(ArgReader, KnowsHelpAndSkipsTheProgramName) {
  char program[] = "tool";
  char help[] = "-h";
  char* argv[] = {program, help};
  ArgReader args(2, argv);
  ASSERT_TRUE(args.Next());
  EXPECT_TRUE(args.IsHelp());
  EXPECT_FALSE(args.Next());
  ArgReader none(std::vector<std::string>{});
  EXPECT_FALSE(none.Next());
}

}  // namespace
