#include "shell/commands/HardwareKeys.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"

namespace shell {
namespace {

struct ActionNames {
  std::u16string_view english;
  std::u16string_view russian;
};

constexpr std::array<ActionNames, kHardwareActionCount> kActions{{
    {u"Zoom In", u"Увеличить масштаб"},
    {u"Zoom Out", u"Уменьшить масштаб"},
    {u"Step Back", u"Шаг назад"},
    {u"Position", u"Местоположение"},
    {u"Bookmarks", u"Закладки"},
    {u"Add Bookmark", u"Добавить закладку"},
    {u"Find", u"Искать на карте"},
    {u"Highlight Off", u"Убрать найденное"},
    {u"Route Overview", u"Показать маршрут"},
    {u"Legend", u"Легенда"},
    {u"Edit Route", u"Редактировать маршрут"},
    {u"Load Route", u"Загрузить маршрут"},
    {u"Save Route", u"Сохранить маршрут"},
    {u"Remove Route", u"Удалить маршрут"},
    {u"GPS On/Off", u"Вкл/выкл GPS"},
    {u"Parking", u"Стоянка"},
    {u"Update", u"Обновление"},
    {u"Jams", u"Пробки"},
    {u"Full Screen", u"Полный экран"},
    {u"Night Palette", u"Ночная палитра"},
    {u"Minimize", u"Свернуть"},
    {u"Switch Screen", u"Переключение экрана"},
    {u"Screenshot", u"Снимок экрана"},
    {u"Exit", u"Выход"},
    {u"Left", u"Влево"},
    {u"Up", u"Вверх"},
    {u"Right", u"Вправо"},
    {u"Down", u"Вниз"},
    {u"Cursor", u"Курсор"},
}};

// Enter, then the arrows from kFirstArrowKey on.
constexpr ActionNames kActionKeyName{u"Action", u"Ввод"};
constexpr std::array<ActionNames, 4> kArrowNames{{
    {u"Left", u"Влево"}, {u"Up", u"Вверх"}, {u"Right", u"Вправо"}, {u"Down", u"Вниз"}}};

std::u16string_view Pick(const ActionNames& names, int codePage) {
  return codePage == 1251 ? names.russian : names.english;
}

const ActionNames* NamedKey(uint32_t code) {
  if (code == kActionKey) return &kActionKeyName;
  if (code >= kFirstArrowKey && code <= kLastArrowKey) return &kArrowNames[code - kFirstArrowKey];
  return nullptr;
}

std::u16string HexCode(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "[%X]", code);
  return platform::Utf8ToUtf16(text);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool Contains(std::span<const uint32_t> codes, uint32_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::u16string_view HardwareActionName(int action, int codePage) {
  if (action < 0 || action >= kHardwareActionCount) return {};
  return Pick(kActions[static_cast<size_t>(action)], codePage);
}

std::u16string HardwareKeyName(uint32_t code, int codePage) {
  if (code == 0) return {};
  if (const ActionNames* named = NamedKey(code)) return std::u16string(Pick(*named, codePage));
  return HexCode(code);
}

std::u16string HardwareKeyListEntry(int action, uint32_t code, int codePage) {
  std::u16string entry(HardwareActionName(action, codePage));
  if (code == 0) return entry;
  entry += u' ';
  if (const ActionNames* named = NamedKey(code)) {
    entry += u'[';
    entry += Pick(*named, codePage);
    entry += u']';
  } else {
    entry += HexCode(code);
  }
  return entry;
}

HardwareKeySlots MapHardwareKeys(std::span<uint32_t, kHardwareKeyCount> buttons,
                                 std::span<uint32_t, kHardwareKey2Count> buttons2,
                                 std::span<uint32_t, kJoystickKeyCount> joystick) {
  HardwareKeySlots slots{};
  for (int i = 0; i < kButtonsActions; ++i) slots[static_cast<size_t>(i)] = &buttons[static_cast<size_t>(i)];
  for (int i = 0; i < kButtons2Actions; ++i) {
    slots[static_cast<size_t>(kButtonsActions + i)] = &buttons2[static_cast<size_t>(i)];
  }
  for (int i = 0; i < 4; ++i) {
    slots[static_cast<size_t>(kFirstScrollAction + i)] = &joystick[static_cast<size_t>(1 + i)];
  }
  slots[kCursorAction] = &joystick[0];
  return slots;
}

std::vector<uint32_t> DecodeKeyScanList(std::u16string_view text) {
  std::vector<uint32_t> codes;
  size_t at = 0;
  while (codes.size() < kMaxKeyScanCodes) {
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
    uint64_t value = 0;
    size_t digits = 0;
    for (; at < text.size() && HexDigit(text[at]) >= 0; ++at, ++digits) {
      value = value * 16 + static_cast<uint64_t>(HexDigit(text[at]));
      if (value > UINT32_MAX) return codes;
    }
    if (digits == 0) break;
    if (value != 0) codes.push_back(static_cast<uint32_t>(value));
  }
  return codes;
}

KeyCapture ClassifyCaptureKey(uint32_t code, std::span<const uint32_t> allowed,
                              std::span<const uint32_t> refused) {
  if (NamedKey(code) != nullptr) return KeyCapture::Take;
  if (Contains(refused, code)) return KeyCapture::PassOn;
  if (Contains(allowed, code) ||
      (code >= kFirstApplicationKey && code <= kLastApplicationKey) ||
      (code >= kFirstFunctionKey && code <= kLastFunctionKey)) {
    return KeyCapture::Take;
  }
  return KeyCapture::Swallow;
}

void AssignHardwareKey(const HardwareKeySlots& slots, int action, uint32_t code) {
  if (action < 0 || action >= kHardwareActionCount) return;
  *slots[static_cast<size_t>(action)] = code;
  if (code == 0) return;
  for (int other = 0; other < kHardwareActionCount; ++other) {
    if (other != action && *slots[static_cast<size_t>(other)] == code) {
      *slots[static_cast<size_t>(other)] = 0;
    }
  }
}

}  // namespace shell
