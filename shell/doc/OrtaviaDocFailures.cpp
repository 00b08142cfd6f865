// Failures the user is told of in a message box, in the interface language (the language
// pack's texts): maps that could not be opened, settings that could not be written.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/files/Path.h"
#include "host/MessageBoxes.h"
#include "shell/doc/OrtaviaDoc.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace shell {

void OrtaviaDoc::TellDamagedMaps() {
  if (damagedMaps.empty()) return;
  std::u16string text;
  for (size_t i = 0; i < damagedMaps.size(); ++i) {
    const std::u16string& path = damagedMaps[i];
    // The command line's map is met again by the folder's search.
    if (std::find(damagedMaps.begin(), damagedMaps.begin() + i, path) != damagedMaps.begin() + i) {
      continue;
    }
    if (!text.empty()) text += u"\n";
    text += toolkit::FormatInterfaceText(u"@map_damaged", platform::FileNamePart(path));
  }
  damagedMaps.clear();
  ShowMessage(text, shellbase::kMbOk | shellbase::kMbIconWarning);
}

void OrtaviaDoc::TellSettingsNotSaved() {
  ShowMessage(toolkit::FormatInterfaceText(u"@settings_not_saved", m_settings.Path()),
              shellbase::kMbOk | shellbase::kMbIconWarning);
}

}  // namespace shell
