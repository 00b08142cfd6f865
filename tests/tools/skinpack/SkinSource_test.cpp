// The readable skin sources: text lines, includes, and the real data/skin as the pack reads it.
#include <gtest/gtest.h>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"
#include "tools/skinpack/SkinSource.h"

namespace {

TEST(SkinSource, TextLinesTrimSkipCommentsAndReportBadLines) {
  skinpack::TextTable table;
  std::vector<std::string> errors;
  skinpack::ParseTextLines(
      "# comment\n\n  go =  Поехали! \nempty =\ntwo = a = b\nlines = one\\ntwo\nno equals sign\n = no key\ngo = again\n",
      "ru.txt", table, errors);
  EXPECT_EQ(table["go"], "again");  // a later line wins
  EXPECT_EQ(table["empty"], "");
  EXPECT_EQ(table["two"], "a = b");
  EXPECT_EQ(table["lines"], "one\ntwo");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "ru.txt:7: expected \"key = value\"");
  EXPECT_EQ(errors[1], "ru.txt:8: expected \"key = value\"");

  // The table is reused for the next case; only the errors are cleared.
  errors.clear();
  // These bytes fail as a whole-file encoding error, reported once and without a line number.
  skinpack::ParseTextLines("bad = \xC0\xAF\n", "en.txt", table, errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "en.txt: not UTF-8");
}

// An include line is replaced by the file's contents and its indentation is dropped. Includes
// nest, as keys.inc pulls in more.inc, and the output ends with a newline. The 0 passed to
// ExpandIncludes starts the depth count.
TEST(SkinSource, IncludesExpandNestedAndRefuseEscapesLoopsAndMissingFiles) {
  testsupport::TempFolder folder;
  const std::string dir = folder.NativePath();
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"keys.inc"), "<item name=\"2abc\"/>\n<?include more.inc?>\n"));
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"more.inc"), "<item name=\"3def\"/>\n"));
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"loop.inc"), "<?include loop.inc?>\n"));

  std::string out;
  std::vector<std::string> errors;
  EXPECT_TRUE(skinpack::ExpandIncludes("<items>\n  <?include keys.inc?>\n</items>", "a.xml", dir, 0, out, errors));
  EXPECT_EQ(out, "<items>\n<item name=\"2abc\"/>\n<item name=\"3def\"/>\n</items>\n");
  EXPECT_TRUE(errors.empty());

  struct Case {
    const char* line;
    const char* error;
  };
  // Each case checks the last error: a path outside the folder, an unreadable file, and a file
  // that includes itself until the depth limit stops it.
  const Case cases[] = {
      {"<?include ../secret?>", "a.xml:1: include name \"../secret\" is not a plain file name"},
      {"<?include none.inc?>", "a.xml:1: cannot read include none.inc"},
      {"<?include loop.inc?>", "includes nested deeper than 4"},
  };
  for (const Case& c : cases) {
    out.clear();
    errors.clear();
    EXPECT_FALSE(skinpack::ExpandIncludes(c.line, "a.xml", dir, 0, out, errors)) << c.line;
    ASSERT_FALSE(errors.empty()) << c.line;
    EXPECT_NE(errors.back().find(c.error), std::string::npos) << errors.back();
  }
}

// This reads the real data/skin folder. The documents must come in pack order, from languages to
// finish, with every include already expanded. Equal sizes plus every English key present in
// Russian mean both languages hold the same keys.
TEST(SkinSource, TheDefaultSourcesReadWholeInPackOrder) {
  skinpack::SkinSources sources;
  std::vector<std::string> errors;
  ASSERT_TRUE(skinpack::ReadSkinSources(ORTNAV_SOURCE_DIR "/data/skin", sources, errors))
      << (errors.empty() ? "" : errors.front());
  ASSERT_FALSE(sources.documents.empty());
  EXPECT_EQ(sources.documents.front().name, "languages");
  EXPECT_EQ(sources.documents.back().name, "finish");
  for (const auto& d : sources.documents) EXPECT_EQ(d.utf8.find("<?include"), std::string::npos) << d.name;
  // Every text exists in both languages.
  const auto& en = sources.texts[skinpack::kEnglishLangId];
  const auto& ru = sources.texts[skinpack::kRussianLangId];
  EXPECT_EQ(en.size(), ru.size());
  for (const auto& [key, value] : en) EXPECT_TRUE(ru.count(key)) << key;
  EXPECT_GT(sources.icons.size(), 50u);
}

// The folder holds only pack.txt and one document. Reading goes on after each fault, so the
// duplicate, the path-like name, the missing English texts and the missing images folder all
// appear among the errors.
TEST(SkinSource, MissingPiecesAreNamed) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(platform::CreateFolders(folder.File(u"xml")));
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"pack.txt"), "# order\nmenus\nmenus\n../up\n"));
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"xml/menus.xml"), "<skin/>\n"));
  skinpack::SkinSources sources;
  std::vector<std::string> errors;
  EXPECT_FALSE(skinpack::ReadSkinSources(folder.NativePath(), sources, errors));
  std::string all;
  for (const std::string& e : errors) all += e + "\n";
  EXPECT_NE(all.find("pack.txt:3: document menus is listed twice"), std::string::npos) << all;
  EXPECT_NE(all.find("pack.txt:4: \"../up\" is not a plain document name"), std::string::npos) << all;
  EXPECT_NE(all.find("texts/en.txt: cannot read"), std::string::npos) << all;
  EXPECT_NE(all.find("images: cannot list"), std::string::npos) << all;
}

}  // namespace
