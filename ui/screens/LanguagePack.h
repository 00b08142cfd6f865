// Whether the skin's language pack is loaded: the toolkit's language manager always exists,
// but without a loaded pack it has no texts, and the screens then list nothing.
#pragma once

#include "ui/toolkit/skin/LangManager.h"

namespace screens {

inline bool HasLanguagePack() { return toolkit::CLangManager::Instance()->DocumentCount() > 0; }

}  // namespace screens
