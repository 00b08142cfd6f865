#include "shell/commands/CommandSet.h"

#include <iterator>
#include <vector>

#include "shell/commands/CommandIds.h"
#include "shell/context/ContextStrings.h"

namespace shell {

namespace {
using platform::fw::Menu;

static_assert(std::size(kScalePresets) == kCmdLastScale - kCmdFirstScale + 1);

struct Prompt {
  uint32_t id;
  const char16_t* text;
};
constexpr Prompt kPrompts[] = {
    {kCmdCloseApplication, u"Close Application"},
    {kCmdOverview, u"Overview"},
    {kCmdZoomIn, u"Zoom In"},
    {kCmdZoomOut, u"Zoom Out"},
    {32780, u"1 : 1000"},
    {32781, u"1 : 2000"},
    {32782, u"1 : 5000"},
    {32783, u"1 : 10 000"},
    {32784, u"1 : 20 000"},
    {32785, u"1 : 25 000"},
    {32786, u"1 : 50 000"},
    {32787, u"1 : 75 000"},
    {32788, u"1 : 100 000"},
    {32789, u"1 : 200 000"},
    {32790, u"1 : 250 000"},
    {32791, u"1 : 500 000"},
    {32792, u"1 : 750 000"},
    {32793, u"1 : 1 000 000"},
    {32794, u"1 : 2 000 000"},
    {32795, u"1 : 5 000 000"},
    {32796, u"1 : 10 000 000"},
    // The preset sets 1 : 250 000 000; its label has always read so.
    {32797, u"1 : 25 000 000"},
    {kCmdStepBack, u"Step Back"},
    {kCmdGps, u"Start/stop GPS"},
    {kCmdSettings, u"Settings"},
    {kCmdShowPosition, u"Show Position"},
    {kCmdFind, u"Find"},
    {kCmdHighlightOff, u"Highlight Off"},
    {kCmdNorthUp, u"Orient to North"},
    {kCmdScrollKeys, u"Scrolling by Keys"},
    {kCmdZoomKeys, u"Zooming by Keys"},
    {kCmdRerouteOnMoving, u"Rerouting on Moving"},
    {kCmdBookmarks, u"Bookmarks"},
    {kCmdStylusSelect, u"Select View by Stylus"},
    {kCmdStylusPan, u"Panning by Stylus"},
};

// One row of the main menus: depth and id as in a menu table, the English text and the
// Russian one (the Russian texts are the project's own).
struct MainMenuRow {
  int depth;
  uint32_t id;
  const char16_t* english;
  const char16_t* russian;
};
constexpr MainMenuRow kMainMenuRows[] = {
    {0, 0, u"File", u"Файл"},
    {1, kCmdOpenMaps, u"Open maps...", u"Открыть карты..."},
    {1, kCmdBookmarks, u"Bookmarks...", u"Закладки..."},
    {1, kCmdFind, u"Find...", u"Найти..."},
    {1, kCmdHighlightOff, u"Highlight Off", u"Убрать найденное"},
    {1, 0, u"", u""},
    {1, 0, u"Route", u"Маршрут"},
    {2, kCmdRouteOverview, u"Overview", u"Показать"},
    {2, kCmdLegend, u"Legend...", u"Легенда..."},
    {2, kCmdEditRoute, u"Edit...", u"Редактировать..."},
    {2, 0, u"", u""},
    {2, kCmdLoadRoute, u"Load...", u"Загрузить..."},
    {2, kCmdSaveRoute, u"Save", u"Сохранить"},
    {2, 0, u"", u""},
    {2, kCmdRemoveRoute, u"Remove Route", u"Удалить маршрут"},
    {2, kCmdRemovePoint, u"Remove Point", u"Удалить точку"},
    {1, 0, u"SMS", u"SMS"},
    {2, kCmdSmsSend, u"Send...", u"Отправить..."},
    {2, kCmdSmsReceived, u"Received...", u"Полученные..."},
    {1, 0, u"", u""},
    {1, kCmdGps, u"GPS", u"GPS"},
    {1, kCmdShowPosition, u"Position", u"Местоположение"},
    {1, 0, u"", u""},
    {1, kCmdSettings, u"Settings...", u"Настройки..."},
    {1, 0, u"", u""},
    {1, kCmdExit, u"Exit", u"Выход"},
    {0, 0, u"View", u"Вид"},
    {1, kCmdOverview, u"Overview", u"Вся карта"},
    {1, kCmdZoomIn, u"Zoom In", u"Увеличить"},
    {1, kCmdZoomOut, u"Zoom Out", u"Уменьшить"},
    {1, kCmdStepBack, u"Step Back", u"Шаг назад"},
    {1, 0, u"", u""},
    {1, kCmdAutoZoom, u"Auto-Zoom", u"Автомасштаб"},
    {1, kCmdNorthUp, u"Orient to North", u"Север вверху"},
    {1, 0, u"", u""},
    {1, 0, u"Screen", u"Экран"},
    {2, kCmdPlanView, u"Map", u"Карта"},
    {2, kCmdPerspective, u"Perspective", u"Перспектива"},
    {1, 0, u"Traffic", u"Пробки"},
    {2, kCmdTrafficUpdate, u"Update", u"Обновить"},
    {2, kCmdJams, u"Jams", u"Пробки"},
    {1, 0, u"", u""},
    {1, kCmdFullScreen, u"Full Screen", u"Полный экран"},
    {1, kCmdNightPalette, u"Night Palette", u"Ночная палитра"},
    {0, kCmdHelp, u"Help", u"Помощь"},
    {0, kCmdAbout, u"Information...", u"Информация..."},
};

Menu BuildMainMenu(bool russian) {
  std::vector<platform::fw::MenuEntry> entries;
  for (const MainMenuRow& row : kMainMenuRows) {
    entries.push_back({row.depth, row.id, russian ? row.russian : row.english});
  }
  return Menu::FromTable(std::span<const platform::fw::MenuEntry>(entries));
}
}  // namespace

Menu MainMenu(uint32_t menuId) {
  if (menuId == kMainMenuEnglish) return BuildMainMenu(false);
  if (menuId == kMainMenuRussian) return BuildMainMenu(true);
  return Menu();
}

std::u16string_view CommandPrompt(uint32_t id) {
  for (const Prompt& prompt : kPrompts) {
    if (prompt.id == id) return prompt.text;
  }
  return {};
}

double PresetScale(uint32_t id) {
  if (id < kCmdFirstScale || id > kCmdLastScale) return 0;
  return static_cast<double>(kScalePresets[id - kCmdFirstScale]);
}

}  // namespace shell
