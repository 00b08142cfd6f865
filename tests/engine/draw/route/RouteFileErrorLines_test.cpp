// What the readers of route files (".way" route lines and the saved routes "routes.dat") log
// when they refuse or skip input: one line a file, naming it, the line and what was found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/route/jRouteLineFile.h"
#include "engine/draw/route/jRouteList.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"

namespace {

// Each test writes its input into the program folder, then clears the error log, so the log holds
// only what the reader under test writes.
class RouteFileErrorLines : public ::testing::Test {
 protected:
  std::u16string Write(std::u16string_view name, const std::string& text) {
    const std::u16string path = m_folder.File(name);
    EXPECT_TRUE(platform::WriteFileAtomically(path, text));
    testsupport::ClearErrorLog();
    return path;
  }

  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
};

TEST_F(RouteFileErrorLines, ARouteLineFileSaysWhichLineAndWhatItHolds) {
  struct Case {
    const char* text;
    const char* problem;
  };
  // In the large-count case, the 12 bytes after the header are three lines "0 0\n" of 4 bytes
  // each, hence at most 3 points. A control byte in a line is shown as '?'.
  const Case cases[] = {
      {"", "the file is empty"},
      {"2|1\n10.0 20.0\n", "bad header \"2|1\"; expected \"1|count\""},
      {"1\n10.0 20.0\n", "header without '|': \"1\"; expected \"1|count\""},
      {"1|2\n10.0 20.0\n", "the file ends at line 3, point 2 of 2"},
      {"1|2147483648\n0 0\n0 0\n0 0\n",
       "count 2147483648 in the header, but the 12 bytes after it hold at most 3 points"},
      {"1|1\n91.0 20.0\n", "line 2 lies off the earth (at most 90 and 180 degrees): \"91.0 20.0\""},
      {"1|2\n1 2\n10.0\n", "line 3 is not \"latitude longitude\": \"10.0\""},
      {"1|1\nabc\x01 def\n", "line 2 is not \"latitude longitude\": \"abc? def\""},
  };
  testsupport::HeadlessDrawContext context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<jGeoPoint> points;
    std::string problem;
    // The parser's own problem text must match before the same text is loaded from a file. The
    // load must return 0 and log exactly one line: the path prefix and then that text.
    EXPECT_FALSE(ParseRouteFile(c.text, points, &problem));
    EXPECT_EQ(problem, c.problem);
    const std::u16string path = Write(u"bad.way", c.text);
    EXPECT_EQ(LoadRouteLine(context, path), 0);
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
    EXPECT_EQ(lines[0], "route file " + platform::Utf16ToUtf8(path) + ": not a route file: " +
                            c.problem);
  }
}

TEST_F(RouteFileErrorLines, SavedRoutesSayWhichLineWasSkippedOrRefused) {
  struct Case {
    const char* text;
    const char* logged;  // after "saved routes PATH: "
  };
  const Case cases[] = {
      {"2|router|1251\n#A|0|0\n",
       "the first line is not a saved-routes header (\"1?router|code page\"): \"2|router|1251\""},
      {"", "empty"},
      {"1|router|1252\n#A|0|0\nP|1|2\nP|91|2\nP|nan|2\n#Half|1\nP|1|2\n",
       "3 bad lines skipped, the first line 4: \"P|91|2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::u16string path = Write(u"routes.dat", c.text);
    jRouteList* loaded = nullptr;
    jRouteList::Load(path, loaded);
    // The list is freed whatever Load leaves in it, including null.
    FreeRouteList(loaded);
    // The damaged file is kept aside with a line of its own.
    const std::string named = "saved routes " + platform::Utf16ToUtf8(path) + ": ";
    std::vector<std::string> naming;
    for (const std::string& line : testsupport::ErrorLogLines()) {
      // A prefix test: only lines naming this file are kept, and just one of them is allowed.
      if (line.rfind(named, 0) == 0) naming.push_back(line);
    }
    ASSERT_EQ(naming.size(), 1u) << testsupport::ErrorLogText();
    EXPECT_EQ(naming[0], named + c.logged);
  }
}

}  // namespace
