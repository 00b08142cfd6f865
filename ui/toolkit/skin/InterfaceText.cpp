#include "ui/toolkit/skin/InterfaceText.h"

#include <mutex>

#include "platform/fw/controls/Menu.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinTextFormat.h"

namespace toolkit {

namespace {

constexpr char16_t kStringTableEntry[] = u"xml/stringtable.xml";
constexpr int kCyrillicCodePage = 1251;
constexpr int kLatinCodePage = 1252;

struct TextCopy {
  std::mutex lock;
  std::u16string folder;  // the folder the copy was read from; empty: none read yet
  std::u16string packFolder;  // tests: the folder whose pack to read; empty: the program folder
  CLangManager texts;
};

TextCopy& Copy() {
  // Never destroyed: a status line may be asked while statics are torn down at exit.
  static TextCopy* const copy = new TextCopy;
  return *copy;
}

const bool g_installed = [] {
  shellbase::SetUiTextSource(&InterfaceText);
  return true;
}();

}  // namespace

std::u16string InterfaceText(std::u16string_view key, int codePage) {
  (void)g_installed;
  TextCopy& copy = Copy();
  std::lock_guard guard(copy.lock);
  const std::u16string folder = copy.packFolder.empty() ? GetProgramFolder() : copy.packFolder;
  if (copy.folder != folder) {
    // A pack that cannot be read is not tried again for every text: the names show instead.
    copy.texts.Clear();
    copy.folder = folder;
    const std::u16string pack = copy.packFolder.empty()
                                    ? std::u16string(kLangPackName)
                                    : copy.packFolder + u"/" + kLangPackName;
    LoadSkinDocument(copy.texts, pack + u"\\" + kStringTableEntry);
  }
  // Any code page but the Cyrillic one reads the English texts, as the interface does.
  return copy.texts.GetText(key,
                            codePage == kCyrillicCodePage ? kCyrillicCodePage : kLatinCodePage);
}

void UseInterfaceTextsOf(std::u16string_view folder) {
  TextCopy& copy = Copy();
  std::lock_guard guard(copy.lock);
  copy.packFolder = folder;
}

std::u16string FormatInterfaceText(std::u16string_view key, std::u16string_view value) {
  return FormatSkinText(shellbase::UiText(key), value);
}

void TranslateMenu(platform::fw::Menu& menu, int codePage) {
  for (size_t i = 0; i < menu.Count(); ++i) {
    platform::fw::MenuItem& item = menu.Item(i);
    if (!item.text.empty() && item.text.front() == u'@') item.text = InterfaceText(item.text, codePage);
    if (item.subMenu) TranslateMenu(*item.subMenu, codePage);
  }
}

}  // namespace toolkit
