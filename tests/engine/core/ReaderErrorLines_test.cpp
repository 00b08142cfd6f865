// What the core's readers of user files log when they refuse or skip input: one line a file,
// naming the file, where in it the damage lies and what was found there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/points/jPointList.h"
#include "engine/core/points/jPointListFile.h"
#include "engine/core/text/jNameValueFile.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/builders/PointListFileBuilder.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::PointListFileBuilder;

// The first line logged about path, which must be the only line that names it.
std::string OnlyLineNaming(const std::string& path) {
  // Collects every logged line that contains path. On a count other than one, the whole log is
  // printed. An empty result is returned when nothing matched, so the caller's comparison fails
  // instead of indexing an empty vector.
  std::vector<std::string> naming;
  for (const std::string& line : testsupport::ErrorLogLines()) {
    if (line.find(path) != std::string::npos) naming.push_back(line);
  }
  EXPECT_EQ(naming.size(), 1u) << testsupport::ErrorLogText();
  return naming.empty() ? std::string() : naming[0];
}

class ReaderErrorLines : public ::testing::Test {
 protected:
  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
};

// Each case rewrites the same file and expects one line naming it. In that line, points and lines
// are counted from 1, and the offset given is the byte where the named point starts.
TEST_F(ReaderErrorLines, PointListsNameThePlaceAndTheValue) {
  PointListFileBuilder three;
  three.Point(0.1, 0.2, u"one").Point(0.3, 0.4, u"two").Point(0.5, 0.6, u"three");
  PointListFileBuilder longName;
  // The second point's name is one unit over kPointListMaxBinaryName, so the logged line quotes
  // both the found length and the limit.
  longName.Point(0.1, 0.2, u"a").PointWithLength(0.3, 0.4, kPointListMaxBinaryName + 1, u"b");
  PointListFileBuilder offEarth;
  offEarth.Point(0.1, 0.2, u"a").Point(7.0, 0.4, u"b").Point(0.5, 9.0, u"c");
  struct Case {
    const char* label;
    std::string bytes;
    std::string logged;  // after "point list PATH: "
  };
  // Bytes(PointOffset(1) + 5) keeps only 5 bytes of the second point, so the line says "point 2 of
  // 3" and gives the byte where that point begins.
  const Case cases[] = {
      {"binary file cut inside a point", three.Bytes(three.PointOffset(1) + 5),
       "file ends inside point 2 of 3 (byte " + std::to_string(three.PointOffset(1)) + ")"},
      {"binary name over the limit", longName.Bytes(),
       "point 2 of 2 (byte " + std::to_string(longName.PointOffset(1)) + ") has a name of " +
           std::to_string(kPointListMaxBinaryName + 1) + " units, at most " +
           std::to_string(kPointListMaxBinaryName) + "; reading stopped"},
      {"binary positions off the earth", offEarth.Bytes(),
       "2 points without a valid position skipped (the first is point 2 of 3)"},
      {"text with another version", "2|bookmark|1251\nA|55|37\n",
       "neither a binary point list (magic 33) nor text with a valid first line (\"1|...|code "
       "page\"): \"2|bookmark|1251\""},
      {"text with bad lines", "1|bookmark|1251\nA|55|37\nno point\nB|95|37\nC|-91|0\n",
       "2 lines without a valid position skipped (the first is line 4), 1 lines that are not "
       "points skipped (the first is line 3)"},
  };
  // Only this one path is used, overwritten for each case.
  const std::u16string path = m_folder.File(u"bookmarks.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(platform::WriteFileAtomically(path, c.bytes));
    // Without this, lines from the previous case would be counted as well.
    testsupport::ClearErrorLog();
    jPointList list;
    LoadPointListFile(path, list, 1251);
    // The damaged file is kept aside with a line of its own, which names the copy.
    const std::string line = OnlyLineNaming(platform::Utf16ToUtf8(path) + ": ");
    // The whole line is checked, including the "point list " prefix and the path, not only the
    // part that differs from case to case.
    EXPECT_EQ(line, "point list " + platform::Utf16ToUtf8(path) + ": " + c.logged);
  }
}

// Each refused file makes Read return 0 and leaves exactly one log line. Here the path is shown
// through ToNativePath, not through Utf16ToUtf8 as in the point-list test.
TEST_F(ReaderErrorLines, NameValueFilesQuoteTheRefusedFirstLine) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* logged;  // after "name-value file PATH: "
  };
  // An empty file is reported as empty instead of quoting a first line. Each of the two control
  // bytes is quoted as "?", and a 300-character first line is cut short and ends in "...".
  const Case cases[] = {
      {"empty file", "", "first line is not \"#1 ...\": the file is empty"},
      {"another version", "#2 layers\n/maps/a.dcm=3\n",
       "first line is not \"#1 ...\": \"#2 layers\""},
      {"binary bytes", std::string("\x01\x02\n", 3), "first line is not \"#1 ...\": \"??\""},
      {"a long first line", std::string(300, 'x') + "\n",
       "first line is not \"#1 ...\": \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
  };
  const std::u16string path = m_folder.File(u"layers");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(platform::WriteFileAtomically(path, c.bytes));
    testsupport::ClearErrorLog();
    jNameValueFile file;
    EXPECT_EQ(file.Read(path), 0);
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    // This is an ASSERT because lines[0] is read right after it.
    ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
    EXPECT_EQ(lines[0], "name-value file " + platform::ToNativePath(path) + ": " + c.logged);
  }
}

}  // namespace
