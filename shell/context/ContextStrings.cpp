/*
 * Looks up the context's status texts by numeric id in one fixed table that holds an English and a
 * Russian entry for each message. It also chooses between the English and the Russian id by the
 * interface code page.
 */
#include "shell/context/ContextStrings.h"

#include <iterator>

namespace shell {

namespace {

// One table row: a string id and its text.
struct StringEntry {
  uint32_t id;
  const char16_t* text;
};

// The Russian texts of the moves other than "Step Back" are the project's own.
constexpr StringEntry kStrings[] = {
    {kStrIndexing, u"Indexing..."},
    {kStrIndexingRu, u"Индексация..."},
    {kStrSeeking, u"Seeking..."},
    {kStrSeekingRu, u"Поиск маршрута..."},
    {kStrMovingLeft, u"Movning Left..."},
    {kStrMovingLeft + 1, u"Сдвиг влево..."},
    {kStrMovingUp, u"Moving Up..."},
    {kStrMovingUp + 1, u"Сдвиг вверх..."},
    {kStrMovingRight, u"Moving right..."},
    {kStrMovingRight + 1, u"Сдвиг вправо..."},
    {kStrMovingDown, u"Moving down..."},
    {kStrMovingDown + 1, u"Сдвиг вниз..."},
    {kStrStepBack, u"Step Back"},
    {kStrStepBack + 1, u"Шаг назад..."},
    {kStrZoomingIn, u"Zooming In..."},
    {kStrZoomingIn + 1, u"Увеличение..."},
    {kStrZoomingOut, u"Zooming Out..."},
    {kStrZoomingOut + 1, u"Уменьшение..."},
    {kStrMoving, u"Moving..."},
    {kStrMoving + 1, u"Перемещение..."},
    {kStrScaling, u"Scaling..."},
    {kStrScaling + 1, u"Масштабирование..."},
};

}  // namespace

// Scans the table from the start and returns the first row with this id, as a new string; an id
// with no row gives an empty string.
std::u16string ContextString(uint32_t id) {
  for (const StringEntry& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return {};
}

// With code page 1251, (kStrZoomingIn, kStrZoomingIn + 1) gives "Увеличение..."; any other code
// page gives "Zooming In...". A negative code page wraps to a large unsigned value, never 1251, so
// it also gives English.
std::u16string ContextStringFor(uint32_t englishId, uint32_t russianId, int codePage) {
  return ContextString(static_cast<uint32_t>(codePage) == kCyrillicUiCodePage ? russianId
                                                                             : englishId);
}

}  // namespace shell
