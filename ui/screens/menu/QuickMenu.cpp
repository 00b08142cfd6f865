#include "ui/screens/menu/QuickMenu.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/text/jDamagedFile.h"
#include "engine/core/points/jPointList.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/SkinElements.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace {

constexpr std::u16string_view kQuickPrefix = u"quick";
constexpr std::u16string_view kFavoritePrefix = u"fav";
// The quote, blank and quote between two fields of a slot line.
constexpr std::u16string_view kFieldSeparator = u"\" \"";
constexpr std::string_view kHeaderTag = "QM|";
constexpr int kHeaderVersion = 1;
// The code page of a file whose first line is not a header, or whose header has no number.
constexpr int kDefaultFileCodePage = platform::kCodePageCyrillic;
constexpr std::u16string_view kCommandsMenu = u"MainCommands";

std::u16string Decimal(int value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// "PREFIXn_SUFFIX" of a slot's 1-based number.
std::u16string SlotKey(std::u16string_view prefix, int number, std::u16string_view suffix) {
  std::u16string key(prefix);
  key += Decimal(number);
  key += u'_';
  key += suffix;
  return key;
}

int SlotIndex(std::u16string_view name, std::u16string_view prefix) {
  if (!name.starts_with(prefix)) return -1;
  // The number as a decimal reads it: leading digits only; none reads as 0.
  int number = 0;
  for (size_t i = prefix.size(); i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    if (number > 100000) break;  // no skin has that many slots; keeps the sum in range
    number = number * 10 + (name[i] - u'0');
  }
  return number - 1;
}

std::u16string CurrentImageSet() {
  return toolkit::CLangManager::Instance()->GetText(u"@curpalette");
}

std::u16string QuickMenuPath() {
  return platform::PathJoin(platform::ProgramFolder(), kQuickMenuFile);
}

// The file's lines, each without its "\n" (and a "\r" before it); a last line without a "\n"
// counts when it is not empty.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The code page a header line declares: "1", any one character, "QM|" and a decimal number (no
// digits: 1251). nullopt when the line is not a header.
std::optional<int> ParseHeader(std::string_view line) {
  if (line.empty() || line[0] != '0' + kHeaderVersion) return std::nullopt;
  line.remove_prefix(1);
  if (line.empty()) return std::nullopt;
  line.remove_prefix(1);
  if (!line.starts_with(kHeaderTag)) return std::nullopt;
  line.remove_prefix(kHeaderTag.size());
  int codePage = 0;
  size_t digits = 0;
  for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
    if (codePage > 1000000) return std::nullopt;
    codePage = codePage * 10 + (line[digits] - '0');
  }
  if (digits == 0) return kDefaultFileCodePage;
  return codePage;
}

// A declared code page the program cannot decode is read as the interface's.
int DecodingCodePage(int declared) {
  if (platform::IsSupportedCodePage(declared)) return declared;
  const int ui = shellbase::GetUiCodePage();
  return platform::IsSupportedCodePage(ui) ? ui : platform::kCodePageUtf8;
}

struct SlotLine {
  std::u16string text;
  std::u16string image;
  std::u16string command;
};

// The three quoted fields of a slot line; nullopt when the line lacks a separator, has only
// one, or its third field has no closing quote or is empty.
std::optional<SlotLine> ParseSlotLine(std::u16string_view line) {
  if (line.empty()) return std::nullopt;
  const size_t first = line.find(kFieldSeparator, 1);
  if (first == std::u16string_view::npos) return std::nullopt;
  const size_t secondStart = first + kFieldSeparator.size();
  const size_t second = line.find(kFieldSeparator, secondStart);
  if (second == std::u16string_view::npos) return std::nullopt;
  const size_t thirdStart = second + kFieldSeparator.size();
  const size_t close = line.find(u'"', thirdStart);
  if (close == std::u16string_view::npos || close == thirdStart) return std::nullopt;
  return SlotLine{std::u16string(line.substr(1, first - 1)),
                  std::u16string(line.substr(secondStart, second - secondStart)),
                  std::u16string(line.substr(thirdStart, close - thirdStart))};
}

// A field as a slot line can carry it: a line break (or a '|') inside becomes a blank.
std::u16string WritableField(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\n' || c == u'\r' || c == u'|') c = u' ';
  }
  return text;
}

// The menu and item a command of the list names: "MENU.ITEM", or an item of "MainCommands".
struct CommandTarget {
  std::u16string menu;
  std::u16string item;
};

CommandTarget SplitCommand(std::u16string_view command) {
  const size_t dot = command.find(u'.');
  if (dot == std::u16string_view::npos) {
    return {std::u16string(kCommandsMenu), std::u16string(command)};
  }
  CommandTarget target{std::u16string(command.substr(0, dot)),
                       std::u16string(command.substr(dot + 1))};
  if (target.menu.empty()) target.menu = kCommandsMenu;
  return target;
}

std::u16string WithoutAtSigns(std::u16string text) {
  std::erase(text, u'@');
  return text;
}

}  // namespace

int QuickSlotIndex(std::u16string_view name) { return SlotIndex(name, kQuickPrefix); }
int FavoriteSlotIndex(std::u16string_view name) { return SlotIndex(name, kFavoritePrefix); }

std::map<std::u16string, std::u16string>& QuickSlotMap() {
  static std::map<std::u16string, std::u16string> map;
  return map;
}

std::u16string QuickSlotName(int n) { return std::u16string(kQuickPrefix) + Decimal(n + 1); }

void SetQuickSlot(int n, std::u16string_view text, std::u16string_view image) {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  lang->SetTextAllLanguages(SlotKey(kQuickPrefix, n + 1, u"txt"), text);
  lang->SetTextAllLanguages(SlotKey(kQuickPrefix, n + 1, u"img"), image);
}

void LoadFavoriteSlots() {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  const jPointNode* node = shellbase::GetFavoritesHead();
  for (int number = 1; number <= kFavoriteSlotCount; ++number) {
    if (node != nullptr && !node->Name().empty()) {
      lang->SetTextAllLanguages(SlotKey(kFavoritePrefix, number, u"txt"), node->Name());
      lang->SetTextAllLanguages(SlotKey(kFavoritePrefix, number, u"img"), u"");
    } else {
      lang->SetTextAllLanguages(SlotKey(kFavoritePrefix, number, u"txt"), kEmptySlotText);
      lang->SetTextAllLanguages(SlotKey(kFavoritePrefix, number, u"img"), kEmptySlotImage);
    }
    if (node != nullptr) node = node->next;
  }
}

bool StoreFavorite(jPointList& favorites, int n, const jPointNode& bookmark) {
  // The bookmark's name is copied first: it belongs to another list, but a caller may pass a
  // favourite itself.
  const std::u16string name(bookmark.Name());
  const bool named = bookmark.name != nullptr;
  const double latitude = bookmark.latitude;
  const double longitude = bookmark.longitude;
  jPointNode* chosen = nullptr;
  jPointNode* previous = nullptr;
  for (int position = 0; position < kFavoriteSlotCount; ++position) {
    jPointNode* node = previous != nullptr ? previous->next : favorites.Head();
    if (node == nullptr) {
      if (previous == nullptr) {
        node = favorites.Push(0.0, 0.0);
      } else {
        node = jPointList::NewNode(0.0, 0.0);
        if (node != nullptr) previous->next = node;
      }
      // An empty name, not none: it is saved and read back as empty, so the slot stays free.
      if (node == nullptr || !node->SetName(std::u16string_view())) return false;
    }
    if (position == n) chosen = node;
    previous = node;
  }
  if (chosen == nullptr) return false;
  chosen->SetPosition(latitude, longitude);
  return named ? chosen->SetName(std::u16string_view(name)) : chosen->SetName(nullptr);
}

QuickMenuLoad LoadQuickMenu() {
  QuickMenuLoad result;
  const std::u16string path = QuickMenuPath();
  std::string contents;
  if (!platform::FileExists(path) || !platform::ReadWholeFile(path, contents)) return result;
  result.read = true;
  const std::vector<std::string_view> lines = SplitLines(contents);
  int codePage = kDefaultFileCodePage;
  size_t first = 0;
  if (!lines.empty()) {
    if (const std::optional<int> declared = ParseHeader(lines[0])) {
      codePage = *declared;
      first = 1;
    }
  }
  codePage = DecodingCodePage(codePage);
  for (size_t i = first; i < lines.size(); ++i) {
    const int n = static_cast<int>(i - first);
    const std::optional<SlotLine> slot =
        ParseSlotLine(platform::DecodeCodePage(codePage, lines[i]));
    const std::u16string name = QuickSlotName(n);
    if (!slot) {
      ++result.badLines;
      SetQuickSlot(n, kEmptySlotText, kEmptySlotImage);
    } else if (platform::EqualsNoCase(slot->command, name)) {
      // The slot names itself: unassigned. An earlier assignment in the map stays.
      SetQuickSlot(n, kEmptySlotText, kEmptySlotImage);
    } else {
      SetQuickSlot(n, slot->text, slot->image);
      QuickSlotMap()[name] = slot->command;
    }
    ++result.slotLines;
  }
  // What the damaged lines held is kept before the next save rewrites the file; every menu
  // reads the file again, so a copy already kept is not made (and logged) again.
  std::string kept;
  if (result.badLines > 0 &&
      !(platform::ReadWholeFile(path + kDamagedFileSuffix, kept) && kept == contents)) {
    KeepDamagedFile(path);
  }
  return result;
}

bool SaveQuickMenu() {
  toolkit::CTinyXMLDocument* doc = MenuDocument(u"QuickMenu");
  if (doc == nullptr) return false;
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  const std::u16string itemsPath = MenuPath(u"QuickMenu", u"items");
  // Without the items the file is left empty.
  std::string bytes;
  if (Selects(*doc, itemsPath)) {
    std::vector<std::u16string> lines;
    // The slot number of the texts is the item's position, not its name.
    int number = 1;
    for (TiXmlElement* element : ChildElements(*doc, itemsPath, u"item")) {
      std::u16string name = ElementAttribute(*doc, element, u"name");
      const auto mapped = QuickSlotMap().find(name);
      if (mapped != QuickSlotMap().end()) name = mapped->second;
      const std::u16string text = lang->GetText(u"@" + SlotKey(kQuickPrefix, number, u"txt"));
      const std::u16string image = lang->GetText(u"@" + SlotKey(kQuickPrefix, number, u"img"));
      lines.push_back(u"\"" + WritableField(text) + u"\" \"" + WritableField(image) + u"\" \"" +
                      WritableField(name) + u"\"\n");
      ++number;
    }
    // The interface code page when every line fits it, else UTF-8; the header says which.
    int codePage = shellbase::GetUiCodePage();
    if (!platform::IsSupportedCodePage(codePage)) codePage = platform::kCodePageUtf8;
    for (const std::u16string& line : lines) {
      if (!platform::CodePageCanHold(codePage, line)) codePage = platform::kCodePageUtf8;
    }
    bytes = std::to_string(kHeaderVersion) + "|" + std::string(kHeaderTag) +
            std::to_string(codePage) + "\n";
    for (const std::u16string& line : lines) bytes += platform::EncodeCodePage(codePage, line);
  }
  return platform::WriteFileAtomically(QuickMenuPath(), bytes);
}

std::u16string FindQuickSlotOfCommand(std::u16string_view command) {
  for (int n = 0; n < kQuickSlotCount; ++n) {
    const auto found = QuickSlotMap().find(QuickSlotName(n));
    if (found != QuickSlotMap().end() && platform::EqualsNoCase(found->second, command)) {
      return found->first;
    }
  }
  return {};
}

bool AssignQuickSlot(int n, std::u16string_view slotName, std::u16string_view command) {
  const CommandTarget target = SplitCommand(command);
  toolkit::CTinyXMLDocument* doc = MenuDocument(target.menu);
  if (doc == nullptr) return false;
  const std::u16string path = MenuPath(target.menu, u"items\\item:name=" + target.item);
  if (!Selects(*doc, path)) return false;
  SetQuickSlot(n, PathAttribute(*doc, path, u"tip"), PathAttribute(*doc, path, u"image"));
  QuickSlotMap()[std::u16string(slotName)] = target.item;
  SaveQuickMenu();
  return true;
}

void BuildCommandList(CommandList& list, std::u16string_view current) {
  list.rows.clear();
  list.commands.clear();
  list.images.clear();
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  const std::u16string imageSet = CurrentImageSet();
  for (const std::u16string& name : MenuChain()) {
    // Every name of the chain has its menu document.
    toolkit::CTinyXMLDocument* doc = MenuDocument(name);
    std::u16string title;
    const std::u16string propsPath = MenuPath(name, u"props");
    if (Selects(*doc, propsPath)) title = lang->GetText(PathAttribute(*doc, propsPath, u"title"));
    AddCommandEntry(list, current, u" ", title, name, u"");
    list.images.push_back(CommandImage(name));
    for (TiXmlElement* element : ChildElements(*doc, MenuPath(name, u"items"), u"item")) {
      const std::u16string item = ElementAttribute(*doc, element, u"name");
      if (FavoriteSlotIndex(item) >= 0) continue;
      const std::u16string tip = lang->GetText(ElementAttribute(*doc, element, u"tip"));
      AddCommandEntry(list, current, title, tip, name, item);
      list.images.push_back(imageSet + u":" +
                            WithoutAtSigns(ElementAttribute(*doc, element, u"image")));
    }
  }
  const std::u16string_view fixed[][2] = {
      {u"@help", u"help"}, {u"@exit", u"exit"}, {u"@favorites", u"search_favorites"}};
  for (const auto& row : fixed) {
    AddCommandEntry(list, current, u" ", lang->GetText(row[0]), row[1], u"");
    list.images.push_back(CommandImage(row[1]));
  }
}

void AddCommandEntry(CommandList& list, std::u16string_view current, std::u16string_view first,
                     std::u16string_view second, std::u16string_view menu,
                     std::u16string_view item) {
  AtlasEntry& row = list.rows.emplace_back();
  row.owner = u" " + std::u16string(first) + u"\\ " + std::u16string(second);
  row.checked = current == item ? 1 : 0;
  // Growing the array may have moved the texts the rows point into.
  for (AtlasEntry& each : list.rows) each.text = each.owner.c_str();
  list.commands.push_back(item.empty() ? std::u16string(menu)
                                       : std::u16string(menu) + u"." + std::u16string(item));
}

std::u16string CommandImage(std::u16string_view command) {
  const std::u16string imageSet = CurrentImageSet();
  if (toolkit::CTinyXMLDocument* doc = MenuDocument(kCommandsMenu)) {
    const std::u16string path =
        MenuPath(kCommandsMenu, u"items\\item:name=" + std::u16string(command));
    if (Selects(*doc, path)) return imageSet + u":" + PathAttribute(*doc, path, u"image");
  }
  return imageSet + u":su_" + std::u16string(command);
}

}  // namespace screens
