// Bounded random-mutation loops over what the skin toolkit reads from outside: property-map
// streams and Base64 texts, skin documents, and whole pack archives. Every input must end in a
// result code, never a crash or an out-of-bounds access (run under ASan).
#include <gtest/gtest.h>

#include <random>

#include "platform/files/File.h"
#include "host/ShellHost.h"
#include "tests/support/skin/SkinPackBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "ui/toolkit/skin/CPropertyMap.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace toolkit {
namespace {

// A fixed seed makes every run draw the same mutations, so a failing input comes back on the next
// run; each test offsets it so the three loops draw different streams.
constexpr uint32_t kSeed = 20261213;

template <class Bytes>
Bytes Mutate(const Bytes& input, std::mt19937& random) {
  Bytes out = input;
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits; ++e) {
    const size_t at = out.empty() ? 0 : random() % out.size();
    switch (random() % 4) {
      case 0:
        if (!out.empty()) out[at] = static_cast<typename Bytes::value_type>(random());
        break;
      case 1:
        out.insert(out.begin() + static_cast<ptrdiff_t>(at), static_cast<typename Bytes::value_type>(random()));
        break;
      case 2:
        if (!out.empty()) out.erase(out.begin() + static_cast<ptrdiff_t>(at));
        break;
      default:
        out.resize(at);
        break;
    }
  }
  return out;
}

// A Load or FromBase64 call must return S_OK or E_FAIL, and on E_FAIL the map must be empty.
TEST(SkinMutation, PropertyStreamsAndTextsEndInAResult) {
  CPropertyMap source;
  source.SetString(u"name", u"main");
  source.SetString(u"\u0442\u0435\u043a\u0441\u0442", u"value with \u00e9");
  source.SetInt(u"count", 42);
  CSkinByteStream saved;
  source.Save(&saved);
  std::u16string text;
  source.ToBase64(text);

  std::mt19937 random(kSeed);
  for (int i = 0; i < 3000; ++i) {
    CPropertyMap map;
    CSkinByteStream stream(Mutate(saved.Bytes(), random));
    const int32_t result = map.Load(&stream);
    ASSERT_TRUE(result == S_OK || result == E_FAIL);
    if (result == E_FAIL) {
      ASSERT_EQ(map.Count(), 0u);
    }
    // FromBase64 runs on the same map right after Load, so it also starts from whatever the
    // mutated stream left behind.
    const int32_t fromText = map.FromBase64(Mutate(text, random));
    ASSERT_TRUE(fromText == S_OK || fromText == E_FAIL);
    if (fromText == E_FAIL) {
      ASSERT_EQ(map.Count(), 0u);
    }
  }
}

// A small skin that touches each part the manager reads: a string table with a reference and a
// palette, a keyboard list, a language name, a transliteration item, a menu with props, an image
// reference and an escaped backslash in an item name, and a layout that refers to an icon text.
constexpr char kDocument[] =
    "<skin><stringtable><table langid='1252'><string name='ok' value='@yes'/>"
    "<string name='yes' value='Yes'/><string name='curpalette' value='day'/></table></stringtable>"
    "<langlist name=''><lang id='1252' kbd='alpha-en'/><lang id='1251' kbd='alpha-ru'/></langlist>"
    "<langname id='1252' sname='en' extfont='0'/>"
    "<translit><item name='\xd0\xb6' value='zh'/></translit>"
    "<menu name='main'><props layout='grid'/><items><item name='a' tip='A' image='@ok'/>"
    "<item name='b\\\\c' tip='B' image='x:y'/></items></menu>"
    "<layout name='grid'><row><cell text='@icon1_text'/></row></layout></skin>";

// Runs the document through the manager's load, menu expansion, text lookup and keyboard cycling,
// then through the document's path selection, attribute read, return to root, child removal and
// one more selection on the emptied tree. The results are ignored; only crashes and bad memory
// access count.
void Exercise(CLangManager& manager, CTinyXMLDocument& doc) {
  manager.Load(doc);
  manager.ExpandMenuIcons(u"main");
  manager.GetText(u"@ok");
  manager.NextKeyboard(u"alpha-ru");
  doc.SelectNode(u"\\\\menu:name=main\\items\\item", 1);
  doc.GetAttribute(u"name");
  doc.GoRoot();
  doc.RemoveChildren();
  doc.SelectNode(u"\\\\menu:name=main\\items", 0);
}

TEST(SkinMutation, DocumentsEndInAResult) {
  // The document is turned into UTF-16LE bytes so the mutations work on the encoded form that
  // DecodeUtf16Entry has to read.
  const std::string utf16 = testsupport::Utf16LeBytes(kDocument, true);
  const std::vector<uint8_t> bytes(utf16.begin(), utf16.end());
  std::mt19937 random(kSeed + 1);
  for (int i = 0; i < 1500; ++i) {
    const std::vector<uint8_t> mutated = Mutate(bytes, random);
    CLangManager manager;
    manager.SetLanguage(1252);
    // The manager adopts a fresh document each round, so the document goes away with the manager
    // at the end of the round.
    CTinyXMLDocument* doc = manager.AdoptDocument(std::make_unique<CTinyXMLDocument>());
    // Only mutated texts that still parse are exercised; a failed parse simply ends the round.
    if (doc->Load(DecodeUtf16Entry(mutated.data(), mutated.size()), false) == S_OK) {
      Exercise(manager, *doc);
    }
  }
}

// Builds a pack holding the document and two GIFs and reads its bytes back. Each round then
// overwrites the pack file with a mutation and runs InitSkin, image lookups and menu expansion on
// the process-wide instances.
TEST(SkinMutation, PackArchivesEndInAResult) {
  testsupport::ScopedProgramFolder folder;
  shellbase::SetShellHost(nullptr);
  testsupport::SkinPackBuilder pack;
  pack.AddXml("xml/main.xml", kDocument).AddGif("day/btn.gif").AddGif("general/logo.gif");
  const std::u16string path = folder.File(kLangPackName);
  ASSERT_TRUE(pack.WriteTo(path));
  std::string archive;
  ASSERT_TRUE(platform::ReadWholeFile(path, archive));

  std::mt19937 random(kSeed + 2);
  for (int i = 0; i < 150; ++i) {
    // The package is closed before the file is rewritten each round.
    CloseResourcePackage();
    std::FILE* file = platform::OpenFile(path, "wb");
    ASSERT_NE(file, nullptr);
    const std::string mutated = Mutate(archive, random);
    std::fwrite(mutated.data(), 1, mutated.size(), file);
    std::fclose(file);
    InitSkin();
    CSkinImageStore::Instance()->GetImage(u"btn", u"", u"day", false);
    CSkinImageStore::Instance()->GetImage(u"logo", u"", u"", false);
    CLangManager::Instance()->ExpandMenuIcons(u"main");
    // ClearSkin resets the shared skin state so each round starts from nothing.
    ClearSkin();
  }
  // Closes the package opened by the last round.
  CloseResourcePackage();
}

}  // namespace
}  // namespace toolkit
