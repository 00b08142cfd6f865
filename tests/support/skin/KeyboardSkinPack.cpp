/*
 * Builds the keyboard test pack as one XML text and works out where the list keyboard draws its
 * keys so that scripted taps land on them. Keyboards() holds the single table of keyboard names
 * and keys; SkinXml turns it into one menu element per keyboard, and KeyboardKeys reads the same
 * table, so a test's expected keys always match the pack. WriteKeyboardSkinPack stores the XML as
 * "xml/keyboards.xml" through SkinPackBuilder. KeyCentre and StripCentre rebuild the grid and
 * strip layout from the screen size, and TapStep turns a centre into a script line.
 */
#include "tests/support/skin/KeyboardSkinPack.h"

#include <algorithm>
#include <cmath>

#include "platform/Text.h"
#include "tests/support/skin/SkinPackBuilder.h"

namespace testsupport {

namespace {

// One keyboard menu: name is the menu name in the XML, and keys lists its 12 keys in grid order,
// row by row.
struct KeyboardDef {
  const char* name;
  std::vector<const char*> keys;
};

const std::vector<KeyboardDef>& Keyboards() {
  // Function-local static, built on the first call and shared by SkinXml and KeyboardKeys.
  static const std::vector<KeyboardDef> keyboards = {
      {"alpha-en", {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz", " ", "1", "2",
                    "Backspace"}},
      {"alpha-en-cap", {"ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ", " ", "1", "2",
                        "Backspace"}},
      {"alpha-ru", {"абвг", "деёжз", "ийкл", "мноп", "рсту", "фхцч", "шщъы", "ьэюя", " ", "1",
                    "2", "Backspace"}},
      {"alpha-ru-cap", {"АБВГ", "ДЕЁЖЗ", "ИЙКЛ", "МНОП", "РСТУ", "ФХЦЧ", "ШЩЪЫ", "ЬЭЮЯ", " ", "1",
                        "2", "Backspace"}},
      {"names", {"1", "2abcABC", "3defDEF", "4ghiGHI", "5jklJKL", "6mnoMNO", "7pqrsPQRS",
                 "8tuvTUV", "9wxyzWXYZ", "*", "0", "#"}},
  };
  return keyboards;
}

// The caption a key shows: the letters of a T9 key after its digit, a word for the space.
std::string Tip(const std::string& name, bool t9) {
  // The caption is put into a quoted XML attribute, so the backspace arrow must be written with
  // the entity for "<".
  if (name == " ") return "space";
  if (name == "Backspace") return "&lt;-";
  // A T9 key is its digit followed by lower-case and then the same number of capitals, so size()/2
  // letters after the digit are the lower-case ones: "2abcABC" (size 7) gives "2 abc", "7pqrsPQRS"
  // (size 9) gives "7 pqrs". Single-character keys such as "1" or "*" fall through unchanged.
  if (t9 && name.size() > 1) return name.substr(0, 1) + " " + name.substr(1, name.size() / 2);
  return name;
}

// Appended straight after fixed='1' on every keyboard menu, which is why the text starts with a
// space.
constexpr const char* kColours =
    " rgbBG='#203048' rgbText='#FFFFFF' rgbTypeText='#FFFFFF' rgbEditFrame='#6080A0'"
    " rgbEditText='#D05000' rgbMarkBG='#F0A030' rgbMarkFrame='#FFFFFF' rgbT9BG='#40C040'"
    " rgbT9Text='#000000' rgbSeparator='#7890A8'";

std::string SkinXml() {
  std::string xml = "<skin>";
  xml +=
      "<langlist name=''><lang id='1252' kbd='alpha-en' caps_nextmenu='alpha-en-cap'/>"
      "<lang id='1251' kbd='alpha-ru' caps_nextmenu='alpha-ru-cap'/></langlist>"
      "<langlist name='CAP'><lang id='1252' kbd='alpha-en-cap' caps_nextmenu='alpha-en'/>"
      "<lang id='1251' kbd='alpha-ru-cap' caps_nextmenu='alpha-ru'/></langlist>"
      "<langlist name='T9'><lang id='1252' kbd='names'/></langlist>"
      "<controlbuttons name='fullkeyboard'><item name='Button1' tip='Back'/>"
      "<item name='Button_Caps' tip='Caps'/><item name='Button_NextLayout' tip='Layout'/>"
      "<item name='Button_Done' tip='OK'/></controlbuttons>"
      "<controlbuttons name='liststrip'><item name='Button_Abc' tip='ABC'/>"
      "<item name='Backspace' tip='&lt;-'/><item name='Button_Done' tip='OK'/></controlbuttons>"
      "<extrabuttons name='listscroll'><item name='ScrollUp' tip='Up'/>"
      "<item name='ScrollDown' tip='Down'/></extrabuttons>";
  // Only "names" is marked t9 and gets the list strip and scroll column; every other keyboard
  // references "fullkeyboard".
  for (const KeyboardDef& k : Keyboards()) {
    const bool t9 = std::string(k.name) == "names";
    // rows='4' cols='3' must agree with kKeyboardRows and kKeyboardCols, which KeyCentre uses to
    // find the keys.
    xml += std::string("<menu name='") + k.name + "' rows='4' cols='3' fixed='1'" + kColours +
           (t9 ? " type='kbd' t9='1'" : " type='kbd'") + "><items>";
    for (const char* key : k.keys) {
      xml += std::string("<item name='") + key + "' tip='" + Tip(key, t9) + "'/>";
    }
    xml += "</items>";
    xml += t9 ? "<controlbuttons ref='liststrip'/><extrabuttons ref='listscroll'/>"
              : "<controlbuttons ref='fullkeyboard'/>";
    xml += "</menu>";
  }
  xml +=
      "<menu name='finish'/>"
      "<palette name='default'/>"
      "<palette name='day'>"
      "<class name='menu' bgcolor='#DCE6F0' bgcolor2='#B4C6DA' textcolor='#102030'/>"
      "<class name='text' bgcolor='#FFFFFF' border='1' bordercolor='#8090A0' roundrad='4'"
      " textcolor='#000000' fontsize='9'/>"
      "<class name='control' bgcolor='#4A72A0' textcolor='#FFFFFF' fontsize='8'/>"
      "<class name='extra' bgcolor='#90A8C0' textcolor='#102030' fontsize='8' roundrad='4'/>"
      "</palette>"
      "<palette name='night'>"
      "<class name='menu' bgcolor='#0C1218' bgcolor2='#1C2A38' textcolor='#D0D8E0'/>"
      "<class name='text' bgcolor='#2A323C' border='1' bordercolor='#506070' roundrad='4'"
      " textcolor='#E0E0E0' fontsize='9'/>"
      "<class name='control' bgcolor='#20364C' textcolor='#C0D0E0' fontsize='8'/>"
      "<class name='extra' bgcolor='#304050' textcolor='#C0D0E0' fontsize='8' roundrad='4'/>"
      "</palette>";
  xml += "</skin>";
  return xml;
}

// Example: 480x640 gives lround(64.0) = 64; 240x320 gives 32, raised to 35.
int32_t StripHeight(int32_t widthPx, int32_t heightPx) {
  // The toolkit's strip: a tenth of the larger side, at least 35 pixels.
  return std::max(35, static_cast<int32_t>(std::lround(0.1 * std::max(widthPx, heightPx))));
}

}  // namespace

// Names are compared after conversion to UTF-16; a menu not in the table gives an empty list.
std::vector<std::u16string> KeyboardKeys(std::u16string_view menu) {
  for (const KeyboardDef& k : Keyboards()) {
    if (platform::Utf8ToUtf16(k.name) != menu) continue;
    std::vector<std::u16string> keys;
    for (const char* key : k.keys) keys.push_back(platform::Utf8ToUtf16(key));
    return keys;
  }
  return {};
}

std::vector<std::u16string> KeyboardStrip() {
  return {u"Button1", u"Button_Caps", u"Button_NextLayout", u"Button_Done"};
}

bool WriteKeyboardSkinPack(std::u16string_view path) {
  SkinPackBuilder pack;
  pack.AddXml("xml/keyboards.xml", SkinXml());
  return pack.WriteTo(path);
}

// The key grid runs from one pixel below 40% of the height down to the top of the strip. For
// 480x640: top 257, bottom 576, cells 160x79, so index 4 (row 1, column 1) is at (240, 375).
platform::gdi::Point KeyCentre(int32_t widthPx, int32_t heightPx, int32_t index) {
  const int32_t top = static_cast<int32_t>(std::lround(0.4 * heightPx)) + 1;
  const int32_t bottom = heightPx - StripHeight(widthPx, heightPx);
  const int32_t cellW = widthPx / kKeyboardCols;
  const int32_t cellH = (bottom - top) / kKeyboardRows;
  const int32_t r = index / kKeyboardCols;
  const int32_t c = index % kKeyboardCols;
  return {c * cellW + cellW / 2, top + r * cellH + cellH / 2};
}

// The strip is split into equal slots across the width; max(1, ...) keeps zero buttons from
// dividing by zero. For 480x640 with 4 buttons, index 3 is at (420, 608).
platform::gdi::Point StripCentre(int32_t widthPx, int32_t heightPx, int32_t index,
                                 int32_t buttons) {
  const int32_t strip = StripHeight(widthPx, heightPx);
  const int32_t slot = widthPx / std::max(1, buttons);
  return {index * slot + slot / 2, heightPx - strip / 2};
}

std::string TapStep(platform::gdi::Point point) {
  return "tap " + std::to_string(point.x) + " " + std::to_string(point.y) + "\n";
}

// The outer loop runs over endings, so the first ten names all end in "by" ("Alby", "Berby"...)
// and names[10] is "Alden".
std::vector<std::u16string> PlaceNames() {
  static const char* const kFirst[] = {"Al", "Ber", "Cor", "Dun", "El", "Far", "Gal", "Hol",
                                       "Ing", "Jor"};
  static const char* const kEnd[] = {"by",    "den",   "ford",  "gate",  "ham",   "ley",  "mouth",
                                     "ness",  "ton",   "wick",  "field", "more",  "stead", "wood",
                                     "port",  "bridge", "stone", "vale", "haven", "holm"};
  std::vector<std::u16string> names;
  for (const char* end : kEnd) {
    for (const char* first : kFirst) {
      names.push_back(platform::Utf8ToUtf16(std::string(first) + end));
    }
  }
  return names;
}

}  // namespace testsupport
