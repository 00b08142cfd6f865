/*
 * Checks IsTempFileName against a table of names; the cases expect a non-empty target name, then
 * ".tmp.", then exactly six letters or digits, with the target starting with the prefix when one
 * is given.
 */
#include "platform/files/StaleTempFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace platform {
namespace {

TEST(StaleTempFiles, OnlyTheAtomicWritersOwnNamesAreTemporaryFiles) {
  // Each case pairs a file name and a prefix with the expected verdict; an empty prefix accepts
  // any target in these cases.
  struct Case {
    std::u16string_view name, prefix;
    bool temporary;
  } const cases[] = {
      {u"bookmarks.dat.tmp.Ab3xYz", u"", true},
      {u"2026_01_02_(03_04_05).bmp.tmp.q1W2e3", u"", true},
      {u"Settings.reg.tmp.ZZ99aa", u"Settings.reg", true},  // the prefix is the whole target
      {u"Settings.reg.tmp.ZZ99aa", u"Settings", true},
      {u"other.conf.tmp.AAAAAA", u"Settings.reg", false},
      {u".tmp.Ab3xYz", u"", false},                         // no target name
      {u"bookmarks.dat.tmp.Ab3xY", u"", false},             // five letters
      {u"bookmarks.dat.tmp.Ab3xY!", u"", false},
      {u"bookmarks.dat.tmp.Ab3xYzz", u"", false},
      {u"notes.tmp.txt", u"", false},
      {u"bookmarks.dat", u"", false},
      {u"LangPack.rsr.tmp", u"", false},
  };
  for (const Case& c : cases) {
    // Both strings are streamed as UTF-8 so that a failure names the case that broke.
    EXPECT_EQ(IsTempFileName(c.name, c.prefix), c.temporary)
        << Utf16ToUtf8(c.name) << " with " << Utf16ToUtf8(c.prefix);
  }
}

}  // namespace
}  // namespace platform
