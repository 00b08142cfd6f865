// A list control types the name of any button it has no handler for, as it does for its keys; the
// screens' own buttons are passed up to the dialog instead (the release answers 2 and the dialog
// dispatches the item to its handler).
#pragma once

#include <initializer_list>
#include <string_view>

#include "ui/toolkit/lists/CVirtKeyboard.h"

namespace screens {

inline void PassButtonsToDialog(toolkit::CVirtKeyboard& list,
                                std::initializer_list<std::u16string_view> names) {
  for (const std::u16string_view name : names) {
    list.AddButtonHandler(name, [](toolkit::CAdvancedMenu&, toolkit::SkinItem*, int&) {});
  }
}

}  // namespace screens
