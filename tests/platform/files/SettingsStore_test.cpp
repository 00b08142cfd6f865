#include "platform/files/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Text.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/program/TempFolder.h"

using platform::SettingsStore;

namespace {

void WriteText(const std::u16string& path, const std::string& text) {
  ASSERT_TRUE(platform::WriteFileAtomically(path, text));
}

// Restores the file-size limit and SIGXFSZ handling however the test ends.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_old;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

TEST(SettingsStore, RoundTripsTypedValuesAndFindsNamesWithoutCase) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"sub/Settings.reg");
  {
    SettingsStore store(path);
    store.SetInt("Scale", -25000);
    store.SetString("RecentFile", u"Карта \"центр\"\\demo.zip\n\t\r\x01");
    store.SetString("Empty", u"");
    EXPECT_TRUE(store.Flush());
  }
  SettingsStore again(path);
  EXPECT_EQ(again.GetInt("scale", 0), -25000);
  EXPECT_EQ(again.GetString("RECENTFILE", u""), u"Карта \"центр\"\\demo.zip\n\t\r\x01");
  EXPECT_EQ(again.GetString("Empty", u"x"), u"");
  // Asking for the other type gives the fallback.
  EXPECT_EQ(again.GetString("Scale", u"none"), u"none");
  EXPECT_EQ(again.GetInt("RecentFile", 7), 7);
  // A name keeps its first spelling; setting it under another case replaces the value.
  again.SetInt("SCALE", 5);
  EXPECT_TRUE(again.Flush());
  const std::string text = testsupport::ReadFileText(path);
  EXPECT_NE(text.find("Scale=int:5\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("SCALE"), std::string::npos);
}

TEST(SettingsStore, EscapesAreExactAndBadOnesRefused) {
  EXPECT_EQ(SettingsStore::EscapeString(u"a\"b\\c\nd\te\rf\x1F"),
            "\"a\\\"b\\\\c\\nd\\te\\rf\\u001f\"");
  struct Case {
    const char* quoted;
    bool ok;
    std::u16string text;
  } cases[] = {
      {"\"plain\"", true, u"plain"},
      {"\"\\u0041\\u00e9\"", true, u"Aé"},
      {"\"\\q\"", false, u""},
      {"\"\\u12\"", false, u""},
      {"\"open", false, u""},
      {"\"in\"side\"", false, u""},
      {"\"trailing\\\"", false, u""},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(SettingsStore::UnescapeString(c.quoted, out), c.ok) << c.quoted;
    if (c.ok) {
      EXPECT_EQ(out, c.text) << c.quoted;
    }
  }
}

TEST(SettingsStore, KeepsLinesItCannotParse) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"Settings.reg");
  WriteText(path,
            "Good=int:1\nBroken=int:12abc\nno equals sign\nOdd=float:1.5\nGood=int:2\n"
            "Text=str:\"unterminated\n");
  SettingsStore store(path);
  EXPECT_EQ(store.GetInt("Good", 0), 2);  // the last of two wins
  EXPECT_FALSE(store.Has("Broken"));
  store.SetInt("New", 3);
  ASSERT_TRUE(store.Flush());
  const std::string text = testsupport::ReadFileText(path);
  for (const char* line : {"Good=int:2\n", "New=int:3\n", "Broken=int:12abc\n",
                           "no equals sign\n", "Odd=float:1.5\n", "Text=str:\"unterminated\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("Good=int:1"), std::string::npos) << text;
}

// A name written more than once (any case, any type) reads as its last value, is written once,
// and a removal removes every line of it, so that no older line comes back at the next read.
TEST(SettingsStore, ANameWrittenTwiceIsOneValueAndRemovedForGood) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"Settings.reg");
  WriteText(path,
            "FinishLat=int:1\nOther=int:7\nFINISHLAT=int:2\nRecent=str:\"a\"\nRecent=int:5\n"
            "Kept=int:1\nKept=int:2x\nfinishlat=str:\"last\"\n");
  {
    SettingsStore store(path);
    EXPECT_EQ(store.GetString("FinishLat", u""), u"last");
    EXPECT_EQ(store.GetInt("Recent", 0), 5);
    EXPECT_EQ(store.GetInt("Kept", 0), 1);  // the unparsable later line is not a value
    EXPECT_FALSE(store.IsDirty());  // reading alone writes nothing
    store.SetInt("Other", 8);
    ASSERT_TRUE(store.Flush());
  }
  std::string text = testsupport::ReadFileText(path);
  EXPECT_EQ(text,
            "FinishLat=str:\"last\"\nOther=int:8\nRecent=int:5\nKept=int:1\nKept=int:2x\n");
  {
    SettingsStore store(path);
    EXPECT_TRUE(store.Remove("finishlat"));
    EXPECT_TRUE(store.Remove("Kept"));
    EXPECT_FALSE(store.Remove("Kept"));
    ASSERT_TRUE(store.Flush());
  }
  text = testsupport::ReadFileText(path);
  EXPECT_EQ(text, "Other=int:8\nRecent=int:5\n");
  SettingsStore again(path);
  EXPECT_FALSE(again.Has("FinishLat"));
  EXPECT_EQ(again.GetInt("Kept", -1), -1);

  // Removing straight after reading a doubled name, before any write, also removes it for good.
  WriteText(path, "A=int:1\nB=int:2\nA=int:3\n");
  {
    SettingsStore store(path);
    EXPECT_TRUE(store.Remove("A"));
    ASSERT_TRUE(store.Flush());
  }
  EXPECT_FALSE(SettingsStore(path).Has("A"));
  EXPECT_EQ(testsupport::ReadFileText(path), "B=int:2\n");
}

TEST(SettingsStore, WritesMode0600AndOnlyWhenChanged) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"Settings.reg");
  SettingsStore store(path);
  EXPECT_TRUE(store.Flush());  // nothing changed: nothing written
  EXPECT_FALSE(platform::FileExists(path));
  store.SetString("Login", u"user");
  ASSERT_TRUE(store.Flush());
  struct stat st {};
  ASSERT_EQ(stat(platform::ToNativePath(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  store.SetString("Login", u"user");
  EXPECT_FALSE(store.IsDirty());
}

TEST(SettingsStore, BrokenFilesAreSetAsideAsBad) {
  testsupport::TempFolder folder;
  const std::u16string notUtf8 = folder.File(u"a.reg");
  WriteText(notUtf8, "Name=str:\"\xC3\x28\"\n");
  SettingsStore a(notUtf8);
  EXPECT_FALSE(a.Has("Name"));
  EXPECT_FALSE(platform::FileExists(notUtf8));
  EXPECT_TRUE(platform::FileExists(notUtf8 + u".bad"));

  const std::u16string big = folder.File(u"b.reg");
  WriteText(big, std::string(platform::kMaxSettingsFileBytes + 1, '#'));
  SettingsStore b(big);
  EXPECT_TRUE(platform::FileExists(big + u".bad"));
  b.SetInt("Fresh", 1);
  EXPECT_TRUE(b.Flush());
  EXPECT_EQ(SettingsStore(big).GetInt("Fresh", 0), 1);
}

// The line of a file set aside names it and says where it broke, with sizes and offsets only:
// the values may be a login or a password.
TEST(SettingsStore, ASetAsideFileIsNamedWithWhereItBroke) {
  testsupport::TempFolder folder;
  std::vector<std::string> lines;
  platform::SetDebugOutputSink([&](std::string_view text) { lines.emplace_back(text); });
  struct Case {
    const char* label;
    std::string bytes;
    std::string logged;  // after "Settings: PATH"
  };
  const Case cases[] = {
      {"not UTF-8", "Login=str:\"secret\"\nPassword=str:\"\xC3\x28\"\n",
       " is not UTF-8 text (byte 33 of 37)"},
      {"too large", std::string(platform::kMaxSettingsFileBytes + 1, '#'),
       " is larger than 1 MiB (1048577 bytes, at most 1048576)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string path = folder.File(u"s.reg");
    WriteText(path, c.bytes);
    lines.clear();
    SettingsStore store(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Settings: " + platform::Utf16ToUtf8(path) + c.logged + "; kept as " +
                            platform::Utf16ToUtf8(path) + ".bad");
    EXPECT_EQ(lines[0].find("secret"), std::string::npos);
  }
  platform::SetDebugOutputSink({});
}

// A tool's defaults: the values are there to read, and saving them is no failure.
TEST(SettingsStore, AStoreWithoutAPathFlushesNothingAndSaysNothing) {
  testsupport::TempFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.NativePath());
  std::vector<std::string> lines;
  platform::SetDebugOutputSink([&](std::string_view text) { lines.emplace_back(text); });
  SettingsStore store(u"");
  store.SetInt("Count", 3);
  store.SetString("Name", u"x");
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.IsDirty());
  EXPECT_EQ(store.GetInt("Count", 0), 3);
  EXPECT_TRUE(store.Remove("Name"));
  EXPECT_TRUE(store.Flush());
  platform::SetDebugOutputSink({});
  EXPECT_TRUE(lines.empty()) << lines.front();
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
  std::filesystem::current_path(before);
}

TEST(SettingsStore, AnInterruptedWriteKeepsTheOldFile) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"Settings.reg");
  {
    SettingsStore store(path);
    store.SetInt("Kept", 42);
    ASSERT_TRUE(store.Flush());
  }
  const std::string before = testsupport::ReadFileText(path);
  SettingsStore store(path);
  store.SetString("Huge", std::u16string(4096, u'x'));
  {
    // The disk "fills up" in the middle of the new file.
    FileSizeLimit limit(512);
    EXPECT_FALSE(store.Flush());
  }
  EXPECT_EQ(testsupport::ReadFileText(path), before);
  EXPECT_TRUE(store.IsDirty());
  EXPECT_TRUE(store.Flush());  // with room again the values are written
  EXPECT_EQ(SettingsStore(path).GetString("Huge", u"").size(), 4096u);
}
