// Skin packs ("LangPack.rsr"): the pack beside the program walked as at start-up (documents to
// the language manager, images registered), every registered image decoded, then the skin
// cleared and the pack closed, as the program does when the language changes.
#include "fuzz/FuzzInput.h"
#include "platform/files/Path.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::SetProgramFolder(fuzz::ScratchFolder());
  fuzz::WriteScratchFile(toolkit::kLangPackName, data, size);
  toolkit::InitSkin();
  toolkit::CSkinImageStore* images = toolkit::CSkinImageStore::Instance();
  // The images the seeds carry, up and down, and one a document may name through a text.
  for (const char16_t* key : {u"LOGO", u"DAY:BTN", u"NIGHT:BROKEN", u"@ok"}) {
    images->GetImage(key, u"", u"", false);
    images->GetImage(key, u"x", u"day", true);
  }
  toolkit::CLangManager::Instance()->GetText(u"@ok");
  toolkit::ClearSkin();
  toolkit::CloseResourcePackage();
  return 0;
}
