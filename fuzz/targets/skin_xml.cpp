// Skin documents: UTF-16LE text parsed, taken into a language manager of its own (string
// tables, language lists, transliteration, registry), and walked with path queries.
#include "fuzz/FuzzInput.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  toolkit::CLangManager manager;
  auto document = std::make_unique<toolkit::CTinyXMLDocument>();
  if (document->Load(toolkit::DecodeUtf16Entry(data, size), false) != 0) return 0;
  for (const char16_t* path : {u"\\\\menu", u"\\\\layout\\item", u"strings\\s:id=ok"}) {
    if (document->SelectNode(path, 0) == 0) {
      document->GetAttributes();
      document->GetIntAttribute(u"x", 0);
    }
  }
  if (manager.Load(*document) == 0) {
    toolkit::CTinyXMLDocument* kept = manager.AdoptDocument(std::move(document));
    manager.GetText(u"@ok");
    manager.FindNode(u"menu", u"main");
    std::u16string out;
    manager.Transliterate(u"Abc\u0416", 4, &out);
    if (kept != nullptr) manager.ExpandMenuIcons(u"main");
  }
  manager.Clear();
  return 0;
}
