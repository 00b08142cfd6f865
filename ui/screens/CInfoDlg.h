// The point information screen: a list (skin menu "point_info") of what the map knows at a
// point: the map's title, the address (street and house), the coordinates, and one line per kind
// of point-of-interest symbol drawn within about 10 pixels, with the symbol as its icon. Every
// line has a position in linePositions (entry i for the line whose value is i); "show" takes the
// selected line's position as the result, "StdButtonClose" leaves the result alone. Both end
// with OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "ui/toolkit/lists/CListBaseDlg.h"

class jDrawContext;
class jUpdatableChart;

namespace screens {

// The category line of a point-of-interest symbol code, or null for a code without one.
const char16_t* PoiCategoryText(char16_t code);
// "%c%.5f° : %c%.5f°" of a point (radians).
std::u16string CoordinateText(const jGeoPoint& point);
// The icon name of a symbol code: "%d_gliph".
std::u16string PoiIconName(char16_t code);

class CInfoDlg : public toolkit::CListBaseDlg {
 public:
  explicit CInfoDlg(platform::fw::Window* parent);

  // Builds every line; 0 (and no line) without the language pack.
  int FillLines(const jGeoPoint& at, jUpdatableChart* chart);
  // False when no position was chosen (both coordinates exactly 0).
  bool GetResult(jGeoPoint* out) const;
  bool OnInitDialog() override;

  // The context whose current map set, view and text conversion the lines use; the document's
  // when the constructor finds one.
  jDrawContext* context = nullptr;
  jUpdatableChart* baseChart = nullptr;
  jGeoPoint point;
  std::vector<jGeoPoint> linePositions;
  jGeoPoint result;

 private:
  void AddLine(const std::u16string& text, const jGeoPoint& position, std::u16string_view icon);
  void AddPoiLines();
};

}  // namespace screens
