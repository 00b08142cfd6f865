// A phone-style T9 keypad as a skin document: a language list that knows the keyboard "T9" and a
// keyboard menu of type "kbd" with t9="1" whose keys list the digit and then the Latin and
// Cyrillic letters of that key, lower case and capitals. So "Lenina" types as 536462 and
// "Ленина" as 435452.
#pragma once

#include <string>

namespace testsupport {

inline constexpr const char16_t* kPhoneKeypadKeys[] = {
    u"1",
    u"2abcабвгABCАБВГ",
    u"3defдежзёDEFДЕЖЗЁ",
    u"4ghiийклGHIИЙКЛ",
    u"5jklмнопJKLМНОП",
    u"6mnoрстуMNOРСТУ",
    u"7pqrsфхцчPQRSФХЦЧ",
    u"8tuvшщъыTUVШЩЪЫ",
    u"9wxyzьэюяWXYZЬЭЮЯ",
    u"0"};

inline std::u16string PhoneKeypadSkin() {
  std::u16string xml =
      u"<skin><langlist name='T9'><lang id='1' kbd='T9'/></langlist>"
      u"<menu name='T9' type='kbd' t9='1'><items>";
  for (const char16_t* key : kPhoneKeypadKeys) xml += u"<item name='" + std::u16string(key) + u"'/>";
  return xml + u"</items></menu></skin>";
}

}  // namespace testsupport
