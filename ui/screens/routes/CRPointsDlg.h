// The route points screen (skin menu "rpoints"): the points of one group, the start and finish
// with their icons and the others numbered. "show" picks the selected point (end code 1),
// "StdButtonNext" asks to use the edited points as the route (2), "StdButtonClose" ends with 3;
// "edit", "delete", "BtnUp" and "BtnDown" rename, remove and move the selected point in the
// group itself.
#pragma once

#include <cstdint>
#include <string>

#include "ui/toolkit/lists/CListBaseDlg.h"

class jDrawContext;
class jPointList;
struct jPointNode;

namespace screens {

class CRPointsDlg : public toolkit::CListBaseDlg {
 public:
  explicit CRPointsDlg(platform::fw::Window* parent);

  void Fill();
  void OnOK() override;
  void OnTextEntered(std::u16string_view text) override;
  jPointNode* SelectedPoint() const;
  // Swaps the selected point with its predecessor (up) or successor (down).
  void MoveSelected(bool up);

  jPointList* points = nullptr;  // the group's points, changed in place
  jPointNode* chosenPoint = nullptr;
  bool startFlag = false;
  bool finishFlag = false;
  int32_t endCode = 0;
  bool changed = false;
  // The interface code page: under 1252 the names are listed transliterated.
  int32_t codePage = 0;
  jDrawContext* context = nullptr;

 private:
  void DeleteSelected();
};

// The row key of a point: "@start" first (start flag set), "@finish" last (finish flag set),
// else its number; and its icon.
struct PointRowLook {
  std::u16string key;
  const char16_t* icon;
};
PointRowLook PointRow(int32_t position, bool last, bool startFlag, bool finishFlag);

}  // namespace screens
