/*
 * Tests loading a skin archive written into a temporary program folder. InitSkin walks the
 * archive, registers GIF entries in the image store by section and name, parses XML entries into
 * the language manager's documents, shows progress through the shell host, and logs and drops bad
 * entries. Each fixture test installs a recording host and resets the process-wide image store.
 * TearDown clears the skin and closes package handles, so the singletons start empty for the next
 * test. Further tests cover package handle sharing, GIF loading through package paths, teardown
 * from a static destructor in a child process, and forwarding through the content index hook.
 */
#include "ui/toolkit/skin/SkinPack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "host/DeviceDependent.h"
#include "host/GifImage.h"
#include "host/ShellHost.h"
#include "tests/support/skin/SkinPackBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "ui/toolkit/search/ContentIndexHook.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace toolkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Shell host that keeps every startup status text in call order, so tests can check the progress
// lines the archive walk shows.
class StatusRecorder : public shellbase::ShellHost {
 public:
  void ShowStartupStatus(std::u16string_view text) override { texts.emplace_back(text); }
  std::vector<std::u16string> texts;
};

// Encodes a one-pixel-high gradient GIF of the given width; tests tell which entry an image came
// from by its width alone.
std::string GifOfWidth(int width) { return gifwriter::WriteGif(gifwriter::GradientGif(width, 1)); }

class SkinPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shellbase::SetShellHost(&host);
    shellbase::SetUiCodePage(1252);
    // The store is the program's one store: a test run before this one in the same process may
    // have left pictures read.
    store.Reset();
  }
  // Undoes SetUp and whatever InitSkin built. The manager, the store and the package handles live
  // for the whole process, so without this a later test would see this one's documents, images and
  // open archives.
  void TearDown() override {
    ClearSkin();
    CloseResourcePackage();
    shellbase::SetShellHost(nullptr);
    shellbase::SetUiCodePage(1252);
  }
  // Writes the pack under the fixed pack name in the temporary folder, where InitSkin and
  // OpenResourcePackage look for it.
  void Write(const testsupport::SkinPackBuilder& pack) {
    ASSERT_TRUE(pack.WriteTo(folder.File(kLangPackName)));
  }
  // Reads the whole error log, where InitSkin writes one line for each dropped entry.
  std::string Log() const { return testsupport::ReadFileText(jErrorLogPath()); }

  testsupport::ScopedProgramFolder folder;
  StatusRecorder host;
  // Both members are references to process-wide singletons, not objects owned by the test.
  CLangManager& manager = *CLangManager::Instance();
  CSkinImageStore& store = *CSkinImageStore::Instance();
};

TEST_F(SkinPackTest, ImagesAreKeyedBySectionAndFoundEveryWay) {
  testsupport::SkinPackBuilder pack;
  // A file in a section folder is keyed SECTION:NAME, and one at the archive root by its bare
  // name. The general/ entry is found both bare and as general:logo. Keys ignore case. btn_down_2
  // and btn_up_2 are variant 2 of btn.
  pack.AddRaw("day/btn.gif", GifOfWidth(3))
      .AddRaw("general/logo.gif", GifOfWidth(4))
      .AddRaw("top.gif", GifOfWidth(5))
      .AddRaw("day/btn_down_2.gif", GifOfWidth(6))
      .AddRaw("day/btn_up_2.gif", GifOfWidth(7))
      .AddRaw("day/broken.gif", "GIF89a-not-really");
  Write(pack);
  InitSkin();
  EXPECT_NE(store.FindSource(u"DAY:BTN"), nullptr);
  EXPECT_NE(store.FindSource(u"LOGO"), nullptr);
  EXPECT_NE(store.FindSource(u"TOP"), nullptr);
  ASSERT_NE(store.FindSource(u"day:btn"), nullptr);
  // The source path is the pack name, a backslash, then the entry path as stored in the archive,
  // which is the form LoadGifBitmap reads.
  EXPECT_EQ(store.FindSource(u"day:btn")->upPath, u"LangPack.rsr\\day/btn.gif");
  EXPECT_EQ(store.CachedCount(), 0u);  // registered, not read

  // Each case looks up by name, variant, section and pressed flag and names the expected width. A
  // bare name takes the given section (btn in day gives 3), and a qualified name overrides it
  // (DAY:Btn with section night still gives 3). With variant 2, the flag picks the _down_ entry
  // (6) or the _up_ entry (7).
  struct Case {
    const char16_t* name;
    const char16_t* variant;
    const char16_t* section;
    bool down;
    int width;
  } cases[] = {
      {u"btn", u"", u"day", false, 3},     {u"day:btn", u"", u"", false, 3},
      {u"DAY:Btn", u"", u"night", false, 3}, {u"general:logo", u"", u"day", false, 4},
      {u"logo", u"", u"", false, 4},       {u"top", u"", u"", false, 5},
      {u"btn", u"2", u"day", true, 6},     {u"btn", u"2", u"day", false, 7},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    platform::gdi::Dib8* image = store.GetImage(cases[i].name, cases[i].variant, cases[i].section, cases[i].down);
    ASSERT_NE(image, nullptr) << "case " << i;
    EXPECT_EQ(image->Width(), cases[i].width) << "case " << i;
  }
  // There is no pressed image for day:btn, so asking for the pressed state gives the same bitmap
  // as the released one.
  EXPECT_EQ(store.GetImage(u"btn", u"", u"day", false), store.GetImage(u"day:btn", u"", u"", true));

  // Unknown keys and undecodable images give null every time and cache nothing.
  const size_t cached = store.CachedCount();
  // The second pass checks that a failed lookup gives null again, instead of anything the first
  // pass could have left.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(store.GetImage(u"nothing", u"", u"day", false), nullptr);
    EXPECT_EQ(store.GetImage(u"broken", u"", u"day", false), nullptr);
  }
  EXPECT_EQ(store.CachedCount(), cached);
}

TEST_F(SkinPackTest, AtTextsNameImagesAndStoreOwnedBitmapsLiveUntilReset) {
  testsupport::SkinPackBuilder pack;
  // The string table for code page 1252 maps pic to day:btn. A name starting with @ is first
  // replaced through that table, and the resulting key is then looked up in the store.
  pack.AddXml("xml/t.xml",
              "<skin><stringtable><table langid='1252'><string name='pic' value='day:btn'/></table></stringtable></skin>")
      .AddRaw("day/btn.gif", GifOfWidth(3));
  Write(pack);
  InitSkin();
  ASSERT_NE(store.GetImage(u"@pic", u"", u"", false), nullptr);

  // The test drops its own reference after handing the bitmap to the store, so the weak pointer
  // tracks only the store's holds on it.
  auto glyph = std::make_shared<platform::gdi::Dib8>();
  glyph->Create(2, 2);
  std::weak_ptr<platform::gdi::Dib8> watch = glyph;
  // The same bitmap goes in under two keys, one through each adding call, and the lookups on the
  // next lines differ from them only in case.
  store.AddImage(u"glyph1", glyph);
  store.AddImageSource(u"GLYPH2", glyph);
  glyph.reset();
  EXPECT_EQ(store.GetImage(u"Glyph1", u"", u"", false), store.GetImage(u"glyph2", u"", u"", false));
  // Passing null for a key removes that key's entry only.
  store.AddImage(u"glyph1", nullptr);
  EXPECT_FALSE(watch.expired());  // still under the other key
  // Reset drops the images registered from the pack as well, so even the pack's btn is gone
  // afterwards.
  store.Reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(store.SourceCount(), 0u);
  EXPECT_EQ(store.GetImage(u"btn", u"", u"day", false), nullptr);
}

TEST_F(SkinPackTest, WalkShowsOneProgressTextPerRunOfADirectory) {
  testsupport::SkinPackBuilder pack;
  // Archive order is day, DAY, xml, day, then the root. A progress text shows only when the
  // directory changes, ignoring case, so a and b share one text, xml gets its own, c starts a new
  // run of day, and the root entry d.gif shows none.
  pack.AddGif("day/a.gif").AddGif("DAY/b.gif").AddXml("xml/x.xml", "<skin/>").AddGif("day/c.gif").AddGif("d.gif");
  Write(pack);
  InitSkin();
  EXPECT_THAT(host.texts, ElementsAre(u"Loading <day>...", u"Loading <xml>...", u"Loading <day>..."));
  // The wording comes from the given code page; only the directory name is inserted into it.
  EXPECT_EQ(LoadingProgressText(u"day", 1251), u"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0430 <day>...");
}

TEST_F(SkinPackTest, DocumentsLoadInArchiveOrderAndBadEntriesAreDropped) {
  const char* menuA = "<skin><menu name='main' from='a'/></skin>";
  const char* menuB = "<skin><menu name='main' from='b'/><layout name='only-b'/></skin>";
  testsupport::SkinPackBuilder pack;
  // Only a.xml and b.xml load, in that order; readme.txt is not XML and is neither loaded nor
  // logged. b redefines menu main, and the lookups below find b, the document that also holds
  // only-b.
  pack.AddXml("a.xml", menuA)                      // five characters: loaded
      .AddXml(".xml", "<skin><layout name='dot'/></skin>")  // the bare extension: skipped
      .AddXml("xml/huge.xml", menuA)
      .DeclareSize("xml/huge.xml", 0xFFFFFFFFu)
      .AddXml("xml/\xc3\xa4.xml", menuA)
      .AddXml("xml/broken.xml", "<skin><menu name='x'></skin>")
      .AddRaw("xml/empty.xml", "")
      .AddXml("xml/b.xml", menuB)
      .AddRaw("readme.txt", "ignored");
  Write(pack);
  // Set after writing but before InitSkin, so the manager takes 1251 as its language while
  // loading.
  shellbase::SetUiCodePage(1251);
  InitSkin();
  EXPECT_EQ(manager.GetLanguage(), 1251);
  EXPECT_EQ(manager.DocumentCount(), 2u);
  EXPECT_EQ(manager.FindNode(u"layout", u"dot"), nullptr);
  CTinyXMLDocument* main = manager.FindNode(u"menu", u"main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main, manager.FindNode(u"layout", u"only-b"));
  // FindNode returns the whole document, so the node is still selected by its path before an
  // attribute is read; 0 means found.
  ASSERT_EQ(main->SelectNode(u"\\\\menu:name=main", 0), 0);
  EXPECT_EQ(main->GetAttribute(u"from"), u"b");

  // Each dropped entry has its line; the one for the name, as the user reads it.
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("xml/huge.xml dropped: "));
  // The name "xml/" fills bytes 0 to 3, so the first non-ASCII byte is at index 4, and the whole
  // name is 4 + 2 + 4 = 10 bytes.
  EXPECT_THAT(log, HasSubstr("LangPack.rsr: entry dropped: its name is not ASCII (byte 4 of 10 "
                             "is 0xC3)\n"));
  EXPECT_THAT(log, HasSubstr("xml/broken.xml dropped: "));
  EXPECT_THAT(log, HasSubstr("xml/empty.xml dropped: "));

  // ClearSkin drops every document, so lookups fail afterwards.
  ClearSkin();
  EXPECT_EQ(manager.DocumentCount(), 0u);
  EXPECT_EQ(manager.FindNode(u"menu", u"main"), nullptr);
}

// Each kind of bad entry, alone beside a good document, is dropped with its refusal.
TEST_F(SkinPackTest, EachDroppedEntryIsRecordedWithWhatItHolds) {
  const char* menu = "<skin><menu name='main'/></skin>";
  using R = SkinPackRefusal;
  struct Case {
    const char* label;
    std::function<void(testsupport::SkinPackBuilder&)> add;
    R refusal;
    std::vector<int64_t> values;  // none checked when empty
  };
  const Case cases[] = {
      {"name not ASCII",
       [&](auto& p) { p.AddXml("xml/\xc3\xa4.xml", menu); },
       R::kNameNotAscii,
       {4, 10, 0xC3}},
      {"size past any document",
       [&](auto& p) { p.AddXml("xml/huge.xml", menu).DeclareSize("xml/huge.xml", 0xFFFFFFFFu); },
       R::kDocumentUnreadable,
       {}},
      {"unclosed element",
       [](auto& p) { p.AddXml("xml/broken.xml", "<skin><menu name='x'></skin>"); },
       R::kDocumentUnreadable,
       {}},
      {"empty document",
       [](auto& p) { p.AddRaw("xml/empty.xml", ""); },
       R::kDocumentUnreadable,
       {}},
  };
  // Each pass builds a fresh pack around the same good a.xml, so exactly one document loads
  // whatever the bad entry is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::SkinPackBuilder pack;
    pack.AddXml("a.xml", menu);
    c.add(pack);
    Write(pack);
    // Cleared first so that the refusal read afterwards can only come from this InitSkin.
    jClearRefusal<R>();
    InitSkin();
    EXPECT_EQ(manager.DocumentCount(), 1u);
    EXPECT_EQ(jLastRefusal<R>().kind, c.refusal);
    if (!c.values.empty()) {
      EXPECT_EQ(jLastRefusal<R>().Values(), c.values);
    }
    // Closing the package between passes makes the next pass open its newly written archive
    // instead of reusing this pass's handle.
    ClearSkin();
    CloseResourcePackage();
  }
}

// With no pack in the folder, InitSkin still returns 1, loads no document and shows no progress,
// and the package does not open.
TEST_F(SkinPackTest, MissingPackLoadsNothing) {
  EXPECT_EQ(InitSkin(), 1);
  EXPECT_EQ(manager.DocumentCount(), 0u);
  EXPECT_TRUE(host.texts.empty());
  EXPECT_EQ(OpenResourcePackage(kLangPackName), nullptr);
}

TEST_F(SkinPackTest, PackagePathsOfOneArchiveShareAHandle) {
  testsupport::SkinPackBuilder pack;
  pack.AddRaw("day/x.gif", GifOfWidth(9));
  Write(pack);
  testsupport::SkinPackBuilder other;
  other.AddRaw("day/x.gif", GifOfWidth(2));
  // A second archive with the same entry name but a different width, so the two handles can be
  // told apart.
  ASSERT_TRUE(other.WriteTo(folder.File(u"Other.zip")));

  // The program folder follows its override (`--folder`).
  EXPECT_EQ(GetProgramFolder() + u"/", folder.Path());
  // A bare pack name, the full path and the program folder joined with a backslash all name one
  // file and give one handle.
  jArchiveHandle relative = OpenResourcePackage(kLangPackName);
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(OpenResourcePackage(folder.File(kLangPackName)), relative);
  EXPECT_EQ(OpenResourcePackage(GetProgramFolder() + u"\\LangPack.rsr"), relative);
  jArchiveHandle second = OpenResourcePackage(folder.File(u"Other.zip"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, relative);

  // GIF loading reads through these handles, relative pack paths included.
  auto mine = shellbase::LoadGifBitmap(u"LangPack.rsr\\day/x.gif");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Width(), 9);
  auto theirs = shellbase::LoadGifBitmap(folder.File(u"Other.zip") + u"\\day/x.gif");
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->Width(), 2);
  EXPECT_EQ(shellbase::LoadGifBitmap(u"LangPack.rsr\\day/none.gif"), nullptr);
  // A missing entry in an open pack is reported as an open failure.
  EXPECT_EQ(shellbase::GetLastGifError(), shellbase::kGifErrOpenFailed);
  EXPECT_EQ(CloseResourcePackage(), 0);
  // Closed handles open again on the next use.
  EXPECT_NE(shellbase::LoadGifBitmap(u"LangPack.rsr\\day/x.gif"), nullptr);
}

// A program that keeps its skin in a static and tears it down from that static's destructor at
// exit: the skin's singletons are made after it, so they would go first.
struct SkinClearedAtExit {
  ~SkinClearedAtExit() {
    ClearSkinStyles();
    ClearSkin();
    // The second ClearSkin runs on a skin that is already empty, and it must not stop the process
    // from exiting with 0.
    ClearSkin();
    CloseResourcePackage();
  }
};

// Runs in the death test's child. It fills each kind of skin state (a document, a cached image, a
// style and the T9 map) so that the exit-time destructor has all of it to tear down. Exit codes 2,
// 3 and 4 name the setup step that failed.
void StartSkinAndExit() {
  static SkinClearedAtExit clearAtExit;
  static std::unique_ptr<testsupport::ScopedProgramFolder> folder;
  folder = std::make_unique<testsupport::ScopedProgramFolder>();
  testsupport::SkinPackBuilder pack;
  pack.AddRaw("day/btn.gif", GifOfWidth(3))
      .AddXml("xml/a.xml",
              "<skin><menu name='main'/><translit><item name='x' value='y'/></translit>"
              "<palette name='day'><class name='btn'/></palette></skin>");
  if (!pack.WriteTo(folder->File(kLangPackName))) std::exit(2);
  InitSkin();
  if (CLangManager::Instance()->DocumentCount() != 1) std::exit(3);
  if (!CSkinImageStore::Instance()->GetImage(u"btn", u"", u"day", false)) std::exit(4);
  AddSkinStyle(u"btn", SkinStyle());
  GetT9CharMap()[u'a'] = u'A';
  std::exit(0);
}

TEST(SkinTeardown, ClearingTheSkinFromAStaticDestructorAtExitIsSafe) {
  // A fresh process, so the skin's singletons are first made after the static above.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartSkinAndExit(), ::testing::ExitedWithCode(0), "");
}

// Records each hook call as a line naming the call and its group, or its flags for Refresh.
class RecordingIndex : public ContentIndexHook {
 public:
  void Refresh(int32_t flags) override { calls.push_back("refresh " + std::to_string(flags)); }
  void AddItem(std::u16string_view group, std::u16string_view, void*, void*) override {
    calls.push_back("add " + std::string(group.begin(), group.end()));
  }
  void RemoveItem(std::u16string_view group, std::u16string_view) override {
    calls.push_back("remove " + std::string(group.begin(), group.end()));
  }
  std::vector<std::string> calls;
};

TEST(ContentIndexHook, EntryPointsForwardToTheHookOrDoNothing) {
  // Every entry point returns 1 whether or not a hook is set.
  EXPECT_EQ(RefreshContentEnumerator(), 1);
  EXPECT_EQ(ContentAddItem(u"g", u"t", nullptr, nullptr), 1);
  EXPECT_EQ(ContentRemoveItem(u"g", u"t"), 1);
  RecordingIndex index;
  SetContentIndexHook(&index);
  EXPECT_EQ(RefreshContentEnumerator(), 1);  // no map context: the index is left alone
  EXPECT_EQ(ContentAddItem(u"poi", u"t", nullptr, nullptr), 1);
  EXPECT_EQ(ContentRemoveItem(u"poi", u"t"), 1);
  SetContentIndexHook(nullptr);
  // Only add and remove reached the hook; the refresh made no call.
  EXPECT_THAT(index.calls, ElementsAre("add poi", "remove poi"));
}

}  // namespace
}  // namespace toolkit
