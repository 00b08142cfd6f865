// The default pack passes the linter, and each kind of damage to a copy of its sources fails it
// with a line that names the damaged item. Packs repeat byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"
#include "tools/skinpack/RequiredNames.h"
#include "tools/skinpack/SkinLint.h"
#include "tools/skinpack/SkinPackWriter.h"
#include "tools/skinpack/SkinSource.h"

namespace {

// The default sources are read once per test process through a function-local static, and every
// case copies them before editing. A read failure is reported only in the test that first calls
// this.
const skinpack::SkinSources& DefaultSources() {
  static const skinpack::SkinSources sources = [] {
    skinpack::SkinSources s;
    std::vector<std::string> errors;
    EXPECT_TRUE(skinpack::ReadSkinSources(ORTNAV_SOURCE_DIR "/data/skin", s, errors));
    return s;
  }();
  return sources;
}

// The required names are parsed once and shared, in the same way as the sources. Each lint run
// checks the pack against them.
const std::vector<skinpack::RequiredName>& Required() {
  static const std::vector<skinpack::RequiredName> required = [] {
    std::string text;
    std::vector<skinpack::RequiredName> r;
    std::vector<std::string> errors;
    EXPECT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_SOURCE_DIR "/data/skin/required.txt"), text));
    EXPECT_TRUE(skinpack::ParseRequiredNames(text, "required.txt", r, errors));
    return r;
  }();
  return required;
}

// Only the first occurrence is replaced. The ASSERT returns only from this helper, so a missing
// string fails the test while the case runs on with the text unchanged.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// This returns the named document's text by reference so a case can edit it in place. If the name
// is absent, it records a failure and falls back to the first document, which therefore must
// exist.
std::string& Document(skinpack::SkinSources& s, const std::string& name) {
  for (auto& d : s.documents) {
    if (d.name == name) return d.utf8;
  }
  ADD_FAILURE() << "no document " << name;
  return s.documents.front().utf8;
}

// The default images, drawn once for all cases.
const std::vector<skinpack::PackEntry>& DefaultImageEntries() {
  // The whole default pack is built once, and only entries outside "xml/", meaning the drawn
  // images, are kept. Lint later pairs these with freshly built documents, so no case redraws
  // every icon.
  static const std::vector<skinpack::PackEntry> images = [] {
    std::vector<skinpack::PackEntry> entries, kept;
    std::vector<std::string> errors;
    EXPECT_TRUE(skinpack::BuildPackEntries(DefaultSources(), entries, errors));
    for (auto& e : entries) {
      if (!e.name.starts_with("xml/")) kept.push_back(std::move(e));
    }
    return kept;
  }();
  return images;
}

// Writes the pack of the sources (changed by editSources, its entries by editEntries) and lints it.
skinpack::LintReport Lint(const std::function<void(skinpack::SkinSources&)>& editSources,
                          const std::function<void(std::vector<skinpack::PackEntry>&)>& editEntries = {}) {
  // Editing a copy keeps the shared cache unchanged for later cases.
  skinpack::SkinSources sources = DefaultSources();
  if (editSources) editSources(sources);
  // Only icons a case added are drawn here.
  std::erase_if(sources.icons, [](const skinpack::SourceIcon& icon) {
    for (const auto& d : DefaultSources().icons) {
      if (d.name == icon.name) return true;
    }
    return false;
  });
  std::vector<skinpack::PackEntry> entries;
  std::vector<std::string> errors;
  EXPECT_TRUE(skinpack::BuildPackEntries(sources, entries, errors));
  // The cached images go after the freshly built entries. editEntries runs after this merge, so a
  // case can delete a default image or append bad entries.
  entries.insert(entries.end(), DefaultImageEntries().begin(), DefaultImageEntries().end());
  if (editEntries) editEntries(entries);
  testsupport::TempFolder folder;
  const std::string path = folder.NativePath() + "pack.rsr";
  std::string error;
  EXPECT_TRUE(skinpack::WritePack(entries, path, error)) << error;
  // The pack is linted from the written file against the required names, so it goes through the
  // same path a real pack would.
  return skinpack::LintPack(path, Required());
}

// Only error findings are joined, one per line; warnings are left out of failure messages.
std::string Errors(const skinpack::LintReport& report) {
  std::string all;
  for (const auto& f : report.findings) {
    if (f.error) all += f.text + "\n";
  }
  return all;
}

TEST(SkinLint, TheDefaultPackHasNoErrors) {
  const skinpack::LintReport report = Lint({});
  EXPECT_EQ(report.Errors(), 0) << Errors(report);
}

// A case passes when a single error finding contains every expected fragment. Fragments spread
// over several findings do not count.
TEST(SkinLint, EachDamageFailsNamingTheItem) {
  using Sources = std::function<void(skinpack::SkinSources&)>;
  using Entries = std::function<void(std::vector<skinpack::PackEntry>&)>;
  struct Case {
    const char* label;
    Sources sources;
    Entries entries;
    std::vector<const char*> expected;  // all in one error line
  };
  const Case cases[] = {
      {"a Russian text deleted", [](auto& s) { s.texts[skinpack::kRussianLangId].erase("GO"); }, {},
       {"text GO", "missing in language 1251"}},
      {"a day_2x image deleted", {},
       [](auto& e) { std::erase_if(e, [](const skinpack::PackEntry& p) { return p.name == "day_2x/kbd.gif"; }); },
       {"image kbd", "missing from day_2x"}},
      {"a portrait layout gone", [](auto& s) { Replace(Document(s, "layouts"), "\"grid6_vert\"", "\"grid6_gone\""); }, {},
       {"layout grid6_vert"}},
      {"a text chain in a circle",
       [](auto& s) {
         // These two texts point at each other, so following the chain from @ping returns to it
         // after two steps, and the linter must report the circle instead of looping.
         s.texts[skinpack::kEnglishLangId]["ping"] = "@pong";
         s.texts[skinpack::kEnglishLangId]["pong"] = "@ping";
       },
       {}, {"text chain does not end", "@ping -> @pong -> @ping"}},
      {"a T9 key with one case of a letter", [](auto& s) { Replace(Document(s, "keyboards"), "2abcабвгABCАБВГ", "2abcабвгABCАБВ"); },
       {}, {"menu t9 item 2abcабвгABCАБВ", "lacks the other case of г"}},
      {"a class missing from the night palette",
       [](auto& s) { Replace(Document(s, "finish"), "<class name=\"key\" bgcolor=\"#3A3A3A\"", "<class name=\"keys\" bgcolor=\"#3A3A3A\""); },
       {}, {"class key is missing from palette night"}},
      {"a menu without items", [](auto& s) { Replace(Document(s, "lists"), "<menu name=\"GeneratedBookmarks\" rows=\"5\" cols=\"2\" class=\"command\" lang=\"day\">\n    <items/>", "<menu name=\"GeneratedBookmarks\">"); },
       {}, {"menu GeneratedBookmarks: no items"}},
      {"a submenu that is no menu", [](auto& s) { Replace(Document(s, "lists"), "<item name=\"addr\"", "<item submenu=\"nowhere\" name=\"addr\""); },
       {}, {"menu index item addr", "submenu nowhere is no menu"}},
      {"a caps keyboard gone", [](auto& s) { Replace(Document(s, "keyboards"), "\"alpha-ru-cap\"", "\"alpha-ru-kap\""); },
       {}, {"caps_nextmenu alpha-ru-cap is no menu"}},
      {"the T9 keypad out of the lists", [](auto& s) { Replace(Document(s, "languages"), "kbd=\"t9\"", "kbd=\"numeric\""); },
       {}, {"no T9 keypad"}},
      {"a screen with fewer items than its layout shows", [](auto& s) { Replace(Document(s, "screens"), "<item name=\"open\" image=\"@su_open\" tip=\"@open\"/>", ""); },
       {}, {"menu mainscreens: layout grid12_vert shows 12 items, the menu has 11"}},
      {"the options pages gone", [](auto& s) { Replace(Document(s, "finish"), "<menulist>", "<menulist_>"); Replace(Document(s, "finish"), "</menulist>", "</menulist_>"); },
       {}, {"the finish document has no menulist"}},
      {"a command no screen reaches any more",
       [](auto& s) { Replace(Document(s, "finish"), "<item name=\"r_listing\"", "<item name=\"r_list\""); }, {},
       {"required command r_listing", "not reachable from StartUp1 with the _vert layouts"}},
      {"a dynamic switch without its state images",
       [](auto& s) { Replace(Document(s, "finish"), "<item name=\"north_up\" image=", "<item name=\"rs_jams\" image="); }, {},
       {"dynamic item rs_jams", "settings1_rs_jams_on is missing"}},
      {"an image alias hiding a text", [](auto& s) { s.texts[skinpack::kEnglishLangId]["ic_fin_address"] = "Address"; },
       {}, {"image alias ic_fin_address would replace the text"}},
      {"a broken document, a bad image and a non-ASCII name", {},
       [](auto& e) {
         e.push_back({"xml/broken.xml", "\xFF\xFE<\0s\0k\0"});
         e.push_back({"day/bad.gif", "GIF89a"});
         e.push_back({"xml/caf\xC3\xA9.xml", skinpack::Utf16LeWithBom("<skin/>")});
       },
       {"document does not load: xml/broken.xml"}},
  };
  for (const Case& c : cases) {
    const skinpack::LintReport report = Lint(c.sources, c.entries);
    const std::string errors = Errors(report);
    bool found = false;
    for (const auto& f : report.findings) {
      bool all = f.error;
      // "all" starts from f.error, so a warning that happens to hold every fragment never
      // satisfies a case.
      for (const char* part : c.expected) all = all && f.text.find(part) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << c.label << ":\n" << errors;
    // The broken case damages three entries at once but names only the document in "expected". The
    // image and the name are checked here by their own messages in the collected errors.
    if (std::string(c.label).starts_with("a broken")) {
      EXPECT_NE(errors.find("image does not decode: day/bad.gif"), std::string::npos) << errors;
      EXPECT_NE(errors.find("entry name is not ASCII"), std::string::npos) << errors;
    }
  }
}

// An added icon that no document names must appear only as a warning. The case-twin warning comes
// from the default sources themselves, and neither warning may raise the error count from zero.
TEST(SkinLint, UnusedImagesAndCaseTwinsAreWarningsOnly) {
  const skinpack::LintReport report = Lint(
      [](auto& s) { s.icons.push_back({"spare", "size 4 4\nfill #123456\n"}); });
  EXPECT_EQ(report.Errors(), 0) << Errors(report);
  bool spare = false, twins = false;
  for (const auto& f : report.findings) {
    spare = spare || (!f.error && f.text == "image spare is not used");
    // starts_with is used because the twin warning goes on to name the buttons concerned.
    twins = twins || (!f.error && f.text.starts_with("button names differ only in case"));
  }
  EXPECT_TRUE(spare);
  EXPECT_TRUE(twins);
}

TEST(SkinPack, ADocumentThatDoesNotParseIsNamedAndNotPacked) {
  skinpack::SkinSources sources = DefaultSources();
  // Breaking the first closing tag makes the lists document unparsable. Building must then fail
  // with exactly one error, naming the document by its pack path and noting that includes were
  // expanded.
  Replace(Document(sources, "lists"), "</menu>", "</men>");
  std::vector<skinpack::PackEntry> entries;
  std::vector<std::string> errors;
  EXPECT_FALSE(skinpack::BuildPackEntries(sources, entries, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("xml/lists.xml (includes expanded):", 0), 0u) << errors[0];
}

TEST(SkinPack, AGeneralImageIsItsDayPictureOnceMoreAndOnlyMarkedOnesAreGeneral) {
  skinpack::SkinSources sources;
  // The sources hold only two icons and no documents, so the entries are exactly their images;
  // only "marked" carries the general line.
  sources.icons = {{"marked", "size 20 10\nmatte #808080\nrect 2 2 6 6 #FF0000\ngeneral\n"},
                   {"plain", "size 8 8\nrect 0 0 4 4 #00FF00\n"}};
  std::vector<skinpack::PackEntry> entries;
  std::vector<std::string> errors;
  ASSERT_TRUE(skinpack::BuildPackEntries(sources, entries, errors));
  std::map<std::string, std::string> byName;
  for (const auto& e : entries) byName[e.name] = e.bytes;
  ASSERT_TRUE(byName.contains("day/marked.gif"));
  ASSERT_TRUE(byName.contains("general/marked.gif"));
  EXPECT_FALSE(byName["general/marked.gif"].empty());
  EXPECT_EQ(byName["general/marked.gif"], byName["day/marked.gif"]);
  // The general image equals the day picture byte for byte, and it differs from the doubled day_2x
  // one.
  EXPECT_NE(byName["general/marked.gif"], byName["day_2x/marked.gif"]);
  EXPECT_TRUE(byName.contains("day/plain.gif"));
  EXPECT_FALSE(byName.contains("general/plain.gif"));
  // The general images come last.
  EXPECT_EQ(entries.back().name, "general/marked.gif");
}

TEST(SkinPack, TheSameSourcesGiveTheSameBytes) {
  // Each build writes through WritePack into a fresh folder and reads the file back. No ".tmp"
  // file may remain beside the pack afterwards.
  auto build = [](const skinpack::SkinSources& sources) {
    std::vector<skinpack::PackEntry> entries;
    std::vector<std::string> errors;
    EXPECT_TRUE(skinpack::BuildPackEntries(sources, entries, errors));
    testsupport::TempFolder folder;
    const std::string path = folder.NativePath() + "LangPack.rsr";
    std::string error, bytes;
    EXPECT_TRUE(skinpack::WritePack(entries, path, error)) << error;
    EXPECT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(path), bytes));
    EXPECT_FALSE(platform::FileExists(platform::Utf8ToUtf16(path + ".tmp")));
    return bytes;
  };
  const std::string first = build(DefaultSources());
  EXPECT_FALSE(first.empty());
  // Two builds from equal sources must match byte for byte, while changing a single English text
  // must change the bytes.
  EXPECT_EQ(build(DefaultSources()), first);
  skinpack::SkinSources changed = DefaultSources();
  changed.texts[skinpack::kEnglishLangId]["GO"] = "Drive!";
  EXPECT_NE(build(changed), first);
}

}  // namespace
