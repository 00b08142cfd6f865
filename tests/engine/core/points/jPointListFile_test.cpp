/*
 * Tests the reader and writer of stored point lists in their two forms. The text form starts with
 * a 'version|kind|code page' line, then holds one 'name|latitude|longitude' line per point in
 * degrees with eight decimals, while lists hold radians. The binary form, built with
 * PointListFileBuilder, holds raw doubles and UTF-16 names after a 4-byte header. Loading puts the
 * read points in front of any existing ones in file order, and returns 1 unless an existing file
 * can be read as neither form. Counts of refused lines or points go to the error log, which each
 * test keeps in its own program folder.
 */
#include "engine/core/points/jPointListFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/builders/PointListFileBuilder.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::PointListFileBuilder;

// Eight decimals of a degree, as the text form keeps them.
constexpr double kTextTolerance = 1e-8 * kRadiansPerDegree;

// Flattened copy of a node for comparison. A missing name becomes '<null>', so it can be told
// apart from an empty one.
struct Point {
  std::u16string name;
  double latitude;
  double longitude;
};

// Copies the list head first, which after a load is file order.
std::vector<Point> Points(const jPointList& list) {
  std::vector<Point> points;
  for (const jPointNode* node = list.Head(); node != nullptr; node = node->next) {
    points.push_back({node->name != nullptr ? std::u16string(node->Name()) : u"<null>",
                      node->latitude, node->longitude});
  }
  return points;
}

std::vector<std::u16string> Names(const jPointList& list) {
  std::vector<std::u16string> names;
  for (const Point& p : Points(list)) names.push_back(p.name);
  return names;
}

// Builds a list whose head is points.front().
void Fill(jPointList& list, const std::vector<Point>& points) {
  // Push puts each node at the head, so pushing back to front leaves the nodes in vector order.
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    list.Push(it->latitude, it->longitude)->SetName(it->name);
  }
}

class PointListFileTest : public ::testing::Test {
 protected:
  // Paths default to the bookmarks file inside the per-test folder.
  std::u16string File(std::u16string_view name = kBookmarksFileName) const {
    return m_folder.File(name);
  }

  // Writes the exact bytes, NULs and truncated content included; returns false if the open, the
  // write or the close fails.
  bool WriteBytes(std::u16string_view path, const std::string& bytes) const {
    std::FILE* file = platform::OpenFile(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
  }

  // Reads '<missing>' when no log file was written, which a clean load expects.
  std::string ErrorLog() const { return testsupport::ReadFileText(jErrorLogPath()); }

  // The error log goes to the program folder, kept apart for each test.
  testsupport::ScopedProgramFolder m_folder;
};

// Three points are saved under the Cyrillic interface. 55.75 degrees must appear as the text
// 55.75000000, and each position must come back within one unit of the eighth decimal.
TEST_F(PointListFileTest, BookmarksRoundTripKeepsOrderAndCyrillicNamesIn1251) {
  const std::vector<Point> saved = {
      {u"Дом", 55.75 * kRadiansPerDegree, 37.6166 * kRadiansPerDegree},
      {u"Работа у Ёлки", 59.93 * kRadiansPerDegree, 30.31 * kRadiansPerDegree},
      {u"Dacha 2", -33.86 * kRadiansPerDegree, -151.2 * kRadiansPerDegree},
  };
  jPointList list;
  Fill(list, saved);
  ASSERT_EQ(SavePointListFile(File(), list, platform::kCodePageCyrillic), 1);

  const std::string text = testsupport::ReadFileText(File());
  // The first line records format 1, the kind word and the code page the names were encoded with.
  EXPECT_TRUE(text.starts_with("1|bookmark|1251\n"));
  EXPECT_NE(text.find(platform::EncodeCodePage(1251, u"Дом") + "|55.75000000|37.61660000\n"),
            std::string::npos)
      << text;

  // The file's own code page decodes it, whatever the interface speaks now.
  jPointList loaded;
  ASSERT_EQ(LoadPointListFile(File(), loaded, platform::kCodePageWestern), 1);
  const std::vector<Point> got = Points(loaded);
  ASSERT_EQ(got.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(got[i].name, saved[i].name) << i;
    EXPECT_NEAR(got[i].latitude, saved[i].latitude, kTextTolerance) << i;
    EXPECT_NEAR(got[i].longitude, saved[i].longitude, kTextTolerance) << i;
  }
}

// The writer keeps each name in one field on one line. A bar and each CR or LF become a space, so
// CR LF gives two spaces. A name starting with '#' gets a leading space so the reader does not
// take the line for a comment. A nameless node is written as '...', and an empty name stays empty.
TEST_F(PointListFileTest, NamesAreWrittenSoThatTheyComeBack) {
  struct Case {
    const char* label;
    const char16_t* name;  // null: a node without a name
    std::u16string expected;
  };
  const Case cases[] = {
      {"bar", u"A|B", u"A B"},
      {"line breaks", u"one\ntwo\r\nthree", u"one two  three"},
      {"no name", nullptr, u"..."},
      {"comment mark in front", u"#1 Shop", u" #1 Shop"},
      {"comment mark inside", u"Shop #1", u"Shop #1"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jPointList list;
    list.Push(0.5, 0.25)->SetName(c.name);
    ASSERT_EQ(SavePointListFile(File(), list, platform::kCodePageWestern), 1);
    jPointList loaded;
    ASSERT_EQ(LoadPointListFile(File(), loaded, platform::kCodePageWestern), 1);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Head()->Name(), c.expected);
    EXPECT_NEAR(loaded.Head()->latitude, 0.5, kTextTolerance);
  }
}

// If any name cannot be held by the interface code page, the whole file is written as UTF-8
// (65001). That includes a character stored as a surrogate pair in the UTF-16 name.
TEST_F(PointListFileTest, NamesTheInterfaceCodePageCannotHoldGoThroughUtf8) {
  const std::vector<Point> saved = {
      {u"Café", 0.1, 0.2},
      {u"Москва", 0.3, 0.4},
      {u"東京 \U0001F697", 0.5, 0.6},
  };
  jPointList list;
  Fill(list, saved);
  ASSERT_EQ(SavePointListFile(File(), list, platform::kCodePageWestern), 1);
  const std::string text = testsupport::ReadFileText(File());
  EXPECT_TRUE(text.starts_with("1|bookmark|65001\n")) << text;
  EXPECT_NE(text.find("Café|"), std::string::npos);  // UTF-8 bytes of the source text

  jPointList loaded;
  ASSERT_EQ(LoadPointListFile(File(), loaded, platform::kCodePageCyrillic), 1);
  EXPECT_EQ(Names(loaded), (std::vector<std::u16string>{u"Café", u"Москва", u"東京 \U0001F697"}));
}

// Code page 0 and code pages the writer does not know, such as 866, are written as 65001 instead
// of being recorded as given.
TEST_F(PointListFileTest, WriterUsesTheInterfaceCodePageWhenEveryNameFits) {
  struct Case {
    const char* label;
    int interfaceCodePage;
    const char* header;
  };
  const Case cases[] = {
      {"western", 1252, "1|bookmark|1252\n"},
      {"utf-8 interface", 65001, "1|bookmark|65001\n"},
      {"system code page (0) is utf-8", 0, "1|bookmark|65001\n"},
      {"unknown code page", 866, "1|bookmark|65001\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jPointList list;
    list.Push(0.0, 0.0)->SetName(u"Café");
    ASSERT_EQ(SavePointListFile(File(), list, c.interfaceCodePage), 1);
    const std::string text = testsupport::ReadFileText(File());
    EXPECT_TRUE(text.starts_with(c.header)) << text;
    jPointList loaded;
    ASSERT_EQ(LoadPointListFile(File(), loaded, platform::kCodePageCyrillic), 1);
    EXPECT_EQ(Names(loaded), std::vector<std::u16string>{u"Café"});
  }
}

// An empty list still gives a readable file: the header line alone, which loads as an empty list
// with result 1.
TEST_F(PointListFileTest, SavingAnEmptyListWritesOnlyTheFirstLine) {
  jPointList list;
  ASSERT_EQ(SavePointListFile(File(), list, 1251), 1);
  EXPECT_EQ(testsupport::ReadFileText(File()), "1|bookmark|1251\n");
  jPointList loaded;
  EXPECT_EQ(LoadPointListFile(File(), loaded, 1251), 1);
  EXPECT_TRUE(loaded.IsEmpty());
}

TEST_F(PointListFileTest, SaveThatCannotCreateTheFileFails) {
  jPointList list;
  list.Push(0, 0)->SetName(u"x");
  // A path whose folder does not exist makes the save return 0.
  EXPECT_EQ(SavePointListFile(m_folder.File(u"no-such-folder/bookmarks.dat"), list, 1252), 0);
}

// An absent file is not an error: the result is 1 and the existing nodes stay as they were.
TEST_F(PointListFileTest, MissingFileReadsAsEmptyAndLeavesTheList) {
  jPointList list;
  list.Push(0, 0)->SetName(u"kept");
  EXPECT_EQ(LoadPointListFile(File(u"absent.dat"), list, 1252), 1);
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"kept"});
}

// Loaded points go in front of the older ones and keep their file order among themselves.
TEST_F(PointListFileTest, LoadedPointsGoAheadOfExistingOnesInFileOrder) {
  ASSERT_TRUE(WriteBytes(File(), "1|bookmark|1252\nfirst|1|2\nsecond|3|4\n"));
  jPointList list;
  list.Push(0, 0)->SetName(u"older");
  ASSERT_EQ(LoadPointListFile(File(), list, 1252), 1);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"first", u"second", u"older"}));
}

// Only the version field and a numeric code page decide whether the file is accepted. Any kind
// word, including an empty one, is allowed, as are blanks around the numbers, an extra field, a
// trailing CR and a UTF-8 byte-order mark. A version other than 1 refuses the file, including one
// with trailing letters or one too large for any integer type.
TEST_F(PointListFileTest, TextFirstLineDecidesWhetherTheFileIsRead) {
  struct Case {
    const char* label;
    std::string firstLine;
    int expected;
  };
  const Case cases[] = {
      {"writer's own", "1|bookmark|1251", 1},
      {"other kind word", "1|favorites|1252", 1},
      {"empty kind word", "1||1252", 1},
      {"blanks around numbers", " 1 |bookmark| 1251 ", 1},
      {"extra field", "1|bookmark|1251|x", 1},
      {"carriage return", "1|bookmark|1251\r", 1},
      {"utf-8 byte-order mark",
       "\xEF\xBB\xBF"
       "1|bookmark|65001",
       1},
      {"version 2", "2|bookmark|1251", 0},
      {"no third field", "1|bookmark", 0},
      {"third field not a number", "1|bookmark|cp1251", 0},
      {"empty third field", "1|bookmark|", 0},
      {"version with garbage", "1x|bookmark|1251", 0},
      {"huge version", "100000000000000000000001|bookmark|1251", 0},
      {"plain text", "Hello world", 0},
      {"empty line", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each file carries one point line. An accepted header therefore loads exactly one point and a
    // refused one loads none, so the count matches the result.
    ASSERT_TRUE(WriteBytes(File(), c.firstLine + "\nPoint|10|20\n"));
    jPointList list;
    EXPECT_EQ(LoadPointListFile(File(), list, 1252), c.expected);
    EXPECT_EQ(list.Count(), c.expected);
  }
}

// Files of 0, 1 and 3 bytes match neither the binary header nor a text first line. Each load
// returns 0, leaves the list empty and logs the file name with the reason.
TEST_F(PointListFileTest, EmptyAndTinyFilesAreRefusedWithALogLine) {
  for (const std::string& bytes : {std::string(), std::string("!"), std::string("!\0\x01", 3)}) {
    ASSERT_TRUE(WriteBytes(File(), bytes));
    jPointList list;
    EXPECT_EQ(LoadPointListFile(File(), list, 1252), 0) << bytes.size();
    EXPECT_TRUE(list.IsEmpty());
  }
  EXPECT_NE(ErrorLog().find("bookmarks.dat: neither a binary point list"), std::string::npos)
      << ErrorLog();
}

// Comments starting with '#', blank or blank-only lines, and a line with too few bars are skipped
// without counting. Three lines are counted as having no valid position: inf, nan and 1e999, which
// overflows to infinity. Text that is not a number reads as 0, fields after the longitude are
// ignored, and blanks and a '+' sign around numbers are accepted.
TEST_F(PointListFileTest, TextLinesThatAreNoPointsAreSkipped) {
  const std::string text =
      "1|bookmark|1252\r\n"
      "# a comment|1|2\n"
      "#\n"
      "only one|bar\n"
      "\n"
      "   \n"
      "Good|10.5|-20.25\r\n"
      "Words|north|east\n"  // the standard conversion reads no number as 0
      "Infinite|inf|1\n"
      "Not a number|nan|1\n"
      "Too big|1e999|0\n"
      "More bars|1|2|3|4\n"
      "Spaced|  +7.5  | 8e1\n";
  ASSERT_TRUE(WriteBytes(File(), text));
  jPointList list;
  ASSERT_EQ(LoadPointListFile(File(), list, 1252), 1);
  const std::vector<Point> got = Points(list);
  // Four points remain, Good, Words, More bars and Spaced, in file order.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].name, u"Good");
  EXPECT_NEAR(got[0].latitude, 10.5 * kRadiansPerDegree, 1e-15);
  EXPECT_NEAR(got[0].longitude, -20.25 * kRadiansPerDegree, 1e-15);
  EXPECT_EQ(got[1].name, u"Words");
  EXPECT_EQ(got[1].latitude, 0.0);
  EXPECT_EQ(got[1].longitude, 0.0);
  EXPECT_EQ(got[2].name, u"More bars");
  EXPECT_NEAR(got[2].longitude, 2 * kRadiansPerDegree, 1e-15);
  EXPECT_EQ(got[3].name, u"Spaced");
  EXPECT_NEAR(got[3].latitude, 7.5 * kRadiansPerDegree, 1e-15);
  EXPECT_NEAR(got[3].longitude, 80 * kRadiansPerDegree, 1e-15);
  EXPECT_NE(ErrorLog().find("3 lines without a valid position"), std::string::npos) << ErrorLog();
}

// The header's code page wins over the interface's, so the three Cyrillic bytes read as Latin
// letters under 1252. Only an unknown declaration falls back to the interface's code page. 0 means
// UTF-8, where each of the three bytes alone is invalid and becomes U+FFFD.
TEST_F(PointListFileTest, DeclaredCodePageDecodesTheNames) {
  const std::string cyrillic = platform::EncodeCodePage(1251, u"Дом");  // 0xC4 0xEE 0xEC
  struct Case {
    const char* label;
    std::string declared;
    int interfaceCodePage;
    std::u16string expected;
  };
  const Case cases[] = {
      {"1251 under a western interface", "1251", 1252, u"Дом"},
      {"1252 under a russian interface", "1252", 1251, u"Äîì"},
      {"unknown code page: the interface's", "866", 1251, u"Дом"},
      {"system code page: utf-8", "0", 1251, u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(WriteBytes(File(), "1|bookmark|" + c.declared + "\n" + cyrillic + "|1|2\n"));
    jPointList list;
    ASSERT_EQ(LoadPointListFile(File(), list, c.interfaceCodePage), 1);
    EXPECT_EQ(Names(list), std::vector<std::u16string>{c.expected});
  }
}

// A 100000-character name and a line of 5000 bars are each read as a single line, never split at a
// buffer size. The line of bars still yields a point, with an empty name.
TEST_F(PointListFileTest, LongLinesAreReadWhole) {
  const std::string longName(100000, 'n');
  ASSERT_TRUE(WriteBytes(File(), "1|bookmark|1252\n" + longName + "|1|2\nShort|3|4\n" +
                                     std::string(5000, '|') + "\n"));
  jPointList list;
  ASSERT_EQ(LoadPointListFile(File(), list, 1252), 1);
  const std::vector<Point> got = Points(list);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name.size(), longName.size());
  EXPECT_NEAR(got[0].longitude, 2 * kRadiansPerDegree, 1e-15);
  EXPECT_EQ(got[1].name, u"Short");
  EXPECT_EQ(got[2].name, u"");  // a line of bars: empty name, no numbers
}

// Binary positions are raw doubles in radians and come back bit for bit, hence the exact equality.
// Names keep their UTF-16 units, including a surrogate pair, and a clean read writes no log at
// all.
TEST_F(PointListFileTest, BinaryListIsReadInFileOrderWithUtf16Names) {
  PointListFileBuilder builder;
  builder.Point(0.9, 0.6, u"Дом").Point(-0.1, 2.5, u"\U0001F697 Parking").Point(0.0, 0.0, u"");
  ASSERT_TRUE(builder.WriteTo(File()));
  jPointList list;
  ASSERT_EQ(LoadPointListFile(File(), list, 1252), 1);
  const std::vector<Point> got = Points(list);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name, u"Дом");
  EXPECT_EQ(got[0].latitude, 0.9);
  EXPECT_EQ(got[0].longitude, 0.6);
  EXPECT_EQ(got[1].name, u"\U0001F697 Parking");
  EXPECT_EQ(got[1].latitude, -0.1);
  EXPECT_EQ(got[2].name, u"");
  EXPECT_EQ(ErrorLog(), "<missing>");
}

// Each record holds the latitude (8 bytes), the longitude (8), a 2-byte name length and two bytes
// per name unit. The last record therefore ends 8 + 8 + 2 + 10 bytes after its offset, for the
// five units of 'three'. A cut anywhere inside a record drops that record and keeps the earlier
// ones, and the load still returns 1.
TEST_F(PointListFileTest, BinaryListEndingEarlyKeepsThePointsBeforeTheBreak) {
  PointListFileBuilder builder;
  builder.Point(0.1, 0.2, u"one").Point(0.3, 0.4, u"two").Point(0.5, 0.6, u"three");
  const size_t second = builder.PointOffset(1);
  const size_t third = builder.PointOffset(2);
  struct Case {
    const char* label;
    size_t keep;
    int points;
  };
  const Case cases[] = {
      {"header only", 4, 0},
      {"inside the first latitude", 7, 0},
      {"after the first point", second, 1},
      {"inside the second longitude", second + 12, 1},
      {"inside the second length", second + 17, 1},
      {"after the second length", second + 18, 1},
      {"inside the second name", second + 21, 1},
      {"one byte short of the end", builder.Bytes().size() - 1, 2},
      {"whole file", builder.Bytes().size(), 3},
  };
  ASSERT_EQ(third + 8 + 8 + 2 + 10, builder.Bytes().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(builder.WriteTo(File(), c.keep));
    jPointList list;
    EXPECT_EQ(LoadPointListFile(File(), list, 1252), 1);
    EXPECT_EQ(list.Count(), c.points);
    if (c.points > 0) {
      EXPECT_EQ(Points(list)[0].name, u"one");
    }
  }
  EXPECT_NE(ErrorLog().find("file ends inside point 2 of 3"), std::string::npos) << ErrorLog();
}

// A length above kPointListMaxBinaryName stops reading at that record even though its data is
// present, so the later 'after' record is lost too. The log reports 256 units, which is
// kPointListMaxBinaryName + 1 here.
TEST_F(PointListFileTest, BinaryNameLongerThanTheFormAllowsEndsTheReading) {
  const std::u16string longest(kPointListMaxBinaryName, u'x');
  PointListFileBuilder builder;
  builder.Point(0.1, 0.2, longest)
      .PointWithLength(0.3, 0.4, kPointListMaxBinaryName + 1, std::u16string(256, u'y'))
      .Point(0.5, 0.6, u"after");
  ASSERT_TRUE(builder.WriteTo(File()));
  jPointList list;
  ASSERT_EQ(LoadPointListFile(File(), list, 1252), 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Head()->Name(), longest);
  EXPECT_NE(ErrorLog().find("has a name of 256 units"), std::string::npos) << ErrorLog();
}

// The header's count limits how many records are read, and so does the end of the data: 65535
// gives the two present, 1 gives one and 0 gives none.
TEST_F(PointListFileTest, BinaryCountIsOnlyTrustedAsFarAsTheDataGoes) {
  struct Case {
    const char* label;
    uint16_t count;
    int points;
  };
  const Case cases[] = {
      {"absurd count", 65535, 2},
      {"count below the points present", 1, 1},
      {"zero count", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PointListFileBuilder builder;
    builder.Point(0.1, 0.2, u"a").Point(0.3, 0.4, u"b").Count(c.count);
    ASSERT_TRUE(builder.WriteTo(File()));
    jPointList list;
    EXPECT_EQ(LoadPointListFile(File(), list, 1252), 1);
    EXPECT_EQ(list.Count(), c.points);
  }
}

// Records whose latitude or longitude is not finite are skipped, and the records after them are
// still read.
TEST_F(PointListFileTest, BinaryPointsWithoutAPositionAreSkipped) {
  PointListFileBuilder builder;
  builder.Point(std::numeric_limits<double>::quiet_NaN(), 0.2, u"nan")
      .Point(0.3, std::numeric_limits<double>::infinity(), u"inf")
      .Point(0.5, 0.6, u"good");
  ASSERT_TRUE(builder.WriteTo(File()));
  jPointList list;
  ASSERT_EQ(LoadPointListFile(File(), list, 1252), 1);
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"good"});
}

// Off-earth positions are refused in either form with a log line; the lines around them stay,
// and the poles and the date line are still on the earth.
TEST_F(PointListFileTest, PositionsOffTheEarthAreRefusedOnReading) {
  // Latitudes are limited to ±π/2 and longitudes to ±π, ends included; these are radians in the
  // binary form and degrees in the text form. So 1e307 and -3.5 are refused, and the pole at
  // longitude -π is kept.
  const double kHalfPi = 90 * kRadiansPerDegree;
  PointListFileBuilder builder;
  builder.Point(1e307, 0.2, u"far north")
      .Point(0.3, -3.5, u"past the date line")
      .Point(kHalfPi, -180 * kRadiansPerDegree, u"pole")
      .Point(0.5, 0.6, u"good");
  ASSERT_TRUE(builder.WriteTo(File()));
  jPointList binary;
  ASSERT_EQ(LoadPointListFile(File(), binary, 1252), 1);
  EXPECT_EQ(Names(binary), (std::vector<std::u16string>{u"pole", u"good"}));
  EXPECT_NE(ErrorLog().find("2 points without a valid position"), std::string::npos) << ErrorLog();

  // In degrees, 8e63 is out of range although its radian value is finite. 90.5 and -180.25 lie
  // just past the limits, and -90|180 sits exactly on them.
  ASSERT_TRUE(WriteBytes(File(u"text.txt"),
                         "1|bookmark|1252\n"
                         "Huge|8e63|1\n"
                         "North|90.5|1\n"
                         "West|1|-180.25\n"
                         "Pole|-90|180\n"
                         "Good|1|2\n"));
  jPointList text;
  ASSERT_EQ(LoadPointListFile(File(u"text.txt"), text, 1252), 1);
  EXPECT_EQ(Names(text), (std::vector<std::u16string>{u"Pole", u"Good"}));
  EXPECT_NE(ErrorLog().find("3 lines without a valid position"), std::string::npos) << ErrorLog();
}

// The writer applies the same limits. 1e307 radians times 180/π exceeds the largest double, so
// writing it would give inf, and 3.5 lies past π. Both points are left out and counted in one log
// line.
TEST_F(PointListFileTest, PositionsOffTheEarthAreNeverWritten) {
  jPointList list;
  Fill(list, {{u"a", 0.1, 0.2}, {u"far", 1e307, 0.0}, {u"b", 0.3, 0.4}, {u"east", 0.1, 3.5}});
  ASSERT_EQ(SavePointListFile(File(), list, 1252), 1);
  EXPECT_EQ(testsupport::ReadFileText(File()).find("inf"), std::string::npos);
  EXPECT_NE(ErrorLog().find("2 points without a valid position not written"), std::string::npos)
      << ErrorLog();
  jPointList loaded;
  ASSERT_EQ(LoadPointListFile(File(), loaded, 1252), 1);
  EXPECT_EQ(Names(loaded), (std::vector<std::u16string>{u"a", u"b"}));
}

// A first word other than the binary one sends the file to the text reader. Its first-line check
// fails, so the result is 0 and nothing is loaded.
TEST_F(PointListFileTest, OtherFirstWordIsTakenAsText) {
  PointListFileBuilder builder;
  builder.Magic(34).Point(0.1, 0.2, u"a");
  ASSERT_TRUE(builder.WriteTo(File()));
  jPointList list;
  EXPECT_EQ(LoadPointListFile(File(), list, 1252), 0);
  EXPECT_TRUE(list.IsEmpty());
}

// Mutated copies of good files in both forms: whatever the bytes, loading ends with 0 or 1 and a
// list that can be walked and freed.
TEST_F(PointListFileTest, MutatedFilesNeverBreakTheReader) {
  // One seed file per form. The fixed generator seed makes all 3000 rounds repeat exactly. Each
  // round makes 1 to 6 edits: overwrite a byte, truncate, insert one of six separator or control
  // bytes, or flip one bit.
  PointListFileBuilder builder;
  builder.Point(0.1, 0.2, u"Дом").Point(0.3, 0.4, u"two").Point(0.5, 0.6, std::u16string(40, u'z'));
  const std::string seeds[] = {
      builder.Bytes(),
      "1|bookmark|1251\n" + platform::EncodeCodePage(1251, u"Дом") +
          "|55.75|37.61\n#c|1|2\nWork|59.9|30.3\n",
  };
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[round % 2];
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.resize(at); break;
        case 2: bytes.insert(at, 1, "|\n\r#\0\xff"[random() % 6]); break;
        default: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
      }
    }
    ASSERT_TRUE(WriteBytes(File(), bytes));
    jPointList list;
    const int result = LoadPointListFile(File(), list, 1251);
    // Only 0 or 1 may come back, and the count never passes 65535, the largest value of a uint16_t
    // count.
    ASSERT_TRUE(result == 0 || result == 1) << round;
    ASSERT_LE(list.Count(), 65535) << round;
  }
}

// Every third allocation request fails. The load still returns 1 and drops at least one point, and
// the names that did load, drawn from a to d, stay in ascending order, which is file order.
TEST_F(PointListFileTest, LoadingWithAFailingHeapKeepsWhatFits) {
  testsupport::HeapFailures heapFailures;
  ASSERT_TRUE(WriteBytes(File(), "1|bookmark|1252\na|1|2\nb|3|4\nc|5|6\nd|7|8\n"));
  jPointList list;
  int requests = 0;
  heapFailures.Fail([&requests](uint32_t) { return ++requests % 3 == 0; });
  const int result = LoadPointListFile(File(), list, 1252);
  heapFailures.Stop();
  // Clears the out-of-memory flag so the next test starts without it.
  SetOutOfMemoryFlag(0);
  EXPECT_EQ(result, 1);
  // Whatever was left out, the nodes that exist keep file order.
  std::u16string order;
  for (const jPointNode* node = list.Head(); node != nullptr; node = node->next) {
    if (node->name != nullptr) order += node->Name();
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << platform::Utf16ToUtf8(order);
  EXPECT_LT(list.Count(), 4);
}

}  // namespace

namespace {

// A file read with damage is copied aside as NAME.bad before anything can rewrite it; the points
// that could be read are still loaded, and a clean file leaves no copy behind.
TEST_F(PointListFileTest, DamagedFilesAreKeptAsBadCopies) {
  PointListFileBuilder binary;
  binary.Point(0.1, 0.2, u"one").Point(0.3, 0.4, u"two");
  struct Case {
    const char* label;
    const char16_t* file;
    std::string bytes;
    int result;
    int points;
    bool damaged;
  };
  // Damage means a line that is no point, a position off the earth, a refused first line or a cut
  // record; comments and blank lines are not damage. A refused first line still gets a copy even
  // though the result is 0.
  const Case cases[] = {
      {"a broken line", kBookmarksFileName, "1|bookmark|1252\nHome|10|20\nbroken line\nWork|1|2\n", 1,
       2, true},
      {"a position off the earth", kRecentPointsFileName, "1|bookmark|1252\nA|1|2\nB|91|0\n", 1, 1,
       true},
      {"a bad first line", kFavoritesFileName, "Hello\nA|1|2\n", 0, 0, true},
      {"a truncated record", kBookmarksFileName, binary.Bytes(binary.Bytes().size() - 3), 1, 1, true},
      {"comments and blank lines only", kBookmarksFileName, "1|bookmark|1252\n# note\n\nA|1|2\n", 1,
       1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string path = File(c.file);
    const std::u16string bad = path + u".bad";
    // An old .bad file is planted first, so a damaged load must replace it with the current bytes.
    // The clean case removes it again and expects none to appear.
    platform::RemoveFile(bad);
    ASSERT_TRUE(WriteBytes(bad, "an older copy"));
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    if (!c.damaged) platform::RemoveFile(bad);
    jPointList list;
    EXPECT_EQ(LoadPointListFile(path, list, 1252), c.result);
    EXPECT_EQ(list.Count(), c.points);
    EXPECT_EQ(platform::FileExists(bad), c.damaged);
    if (c.damaged) {
      EXPECT_EQ(testsupport::ReadFileText(bad), c.bytes);
      // The log must name the copy's path, so the kept file can be found.
      EXPECT_NE(ErrorLog().find(platform::Utf16ToUtf8(bad)), std::string::npos) << ErrorLog();
    }
  }
}

}  // namespace
