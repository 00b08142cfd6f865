// The main menu's two sets of six user-assigned buttons: the quick slots ("quick1".."quick6"),
// each running a command chosen from the menu commands and kept in "QM.dat" in the program
// folder, and the favourite slots ("fav1".."fav6"), each showing a node of the favourites list.
// A slot is shown through the texts "quick%d_txt"/"quick%d_img" ("fav%d_txt"/"fav%d_img") set in
// every language; an empty slot shows "@2settings" and the image "add".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screens/CAtlasDlg.h"

class jPointList;
struct jPointNode;

namespace screens {

inline constexpr int kQuickSlotCount = 6;
inline constexpr int kFavoriteSlotCount = 6;
inline constexpr std::u16string_view kEmptySlotText = u"@2settings";
inline constexpr std::u16string_view kEmptySlotImage = u"add";
inline constexpr std::u16string_view kQuickMenuFile = u"QM.dat";

// n - 1 for "quickN" ("favN"), case-sensitive at the first character; -1 otherwise.
int QuickSlotIndex(std::u16string_view name);
int FavoriteSlotIndex(std::u16string_view name);

// Slot name ("quick%d") to the command assigned to it; a slot without an entry is unassigned.
std::map<std::u16string, std::u16string>& QuickSlotMap();

// "quick%d_txt" := text and "quick%d_img" := image with n + 1, in every language.
void SetQuickSlot(int n, std::u16string_view text, std::u16string_view image);
// The favourite slots' texts from the first six nodes of the favourites list.
void LoadFavoriteSlots();
// Puts bookmark's position and name into the node of favourite slot n, first filling the list
// up to six nodes with empty ones (position 0, empty name). False, and only the filling done,
// when n is not one of the six slots or a node could not be made.
bool StoreFavorite(jPointList& favorites, int n, const jPointNode& bookmark);
// "quick%d" of slot n + 1.
std::u16string QuickSlotName(int n);

// What LoadQuickMenu read: whether there was a file, its slot lines and how many of them were
// damaged (shown as placeholders; the file is then kept as "QM.dat.bad").
struct QuickMenuLoad {
  bool read = false;
  int slotLines = 0;
  int badLines = 0;
};

// Reads "QM.dat" from the program folder; a missing file changes nothing.
QuickMenuLoad LoadQuickMenu();
// Writes "QM.dat" whole, or leaves the old one; false when nothing was written.
bool SaveQuickMenu();
// The first "quick%d" whose command equals command (any case); empty when none.
std::u16string FindQuickSlotOfCommand(std::u16string_view command);

// The assignable commands for one run of the quick-slot editor: rows of the check-list screen
// (each row's text points into its own owner field), their commands and their row images.
struct CommandList {
  std::vector<AtlasEntry> rows;
  std::vector<std::u16string> commands;
  std::vector<std::u16string> images;
};

void BuildCommandList(CommandList& list, std::u16string_view current);
void AddCommandEntry(CommandList& list, std::u16string_view current, std::u16string_view first,
                     std::u16string_view second, std::u16string_view menu,
                     std::u16string_view item);
// The image of command in "MainCommands", else "SET:su_COMMAND".
std::u16string CommandImage(std::u16string_view command);
// Gives slot n (named slotName) the command of the list ("MENU.ITEM", or an item of
// "MainCommands"): the item's tip and image become the slot's, the map takes the item, and
// "QM.dat" is written. False (nothing assigned) when the skin has no such item.
bool AssignQuickSlot(int n, std::u16string_view slotName, std::u16string_view command);

}  // namespace screens
