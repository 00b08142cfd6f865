// The saved routes screen (skin menu "routes_DB"): one row per group of the saved-routes list,
// "N. (points @point)" over the group's name. "show" picks the selected group (end code 1),
// "StdButtonNext" opens its points (codes 2 and 3 from there), "edit" renames and "delete"
// removes the selected group. Edits act on the list at once and set the changed flag.
#pragma once

#include <cstdint>
#include <string>

#include "ui/toolkit/lists/CListBaseDlg.h"

class jDrawContext;
class jRouteList;
struct jPointNode;

namespace screens {

// Codes the route screens end with (their caller reads them after OK).
inline constexpr int32_t kRoutesShowGroup = 1;
inline constexpr int32_t kRoutesShowPoint = 2;
inline constexpr int32_t kRoutesUseGroup = 3;

class CRouteDlg : public toolkit::CListBaseDlg {
 public:
  explicit CRouteDlg(platform::fw::Window* parent);

  // Rebuilds the rows from the list.
  void Fill();
  // Records the selected group as chosen and ends with code 1.
  void OnOK() override;
  void OnTextEntered(std::u16string_view text) override;
  // The group at the selected row, or null.
  jRouteList* SelectedGroup() const;

  jRouteList** listHead = nullptr;
  jRouteList* chosenGroup = nullptr;
  jPointNode* chosenPoint = nullptr;
  int32_t endCode = 0;
  bool changed = false;
  // The interface code page: under 1252 the names are listed transliterated.
  int32_t codePage = 0;
  // Supplies LockMapData for the edits (the map draws the groups); may be null.
  jDrawContext* context = nullptr;

 private:
  void DeleteSelected();
  void OpenPoints();
};

}  // namespace screens
