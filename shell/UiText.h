// The interface's text pairs: the Russian member with the code page 1251, else the English one.
#pragma once

#include <string_view>

#include "shell/base/DeviceDependent.h"

namespace shell {

inline std::u16string_view UiText(std::u16string_view russian, std::u16string_view english) {
  return shellbase::GetUiCodePage() == 1251 ? russian : english;
}

}  // namespace shell
