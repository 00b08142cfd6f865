// The route legend screen: the legend's rows as a skinned list (menu "legend"), one item per
// row (key text the title, text the street name, index the row number) with the row's icon.
// "show" picks the selected row's point, "StdButtonClose" picks none; both end with OK. In
// automatic mode only the rows ahead of the position are listed, and the screen pages through
// them by itself and closes, unless a press or an arrow key stops it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/geometry/jGeoPoint.h"
#include "ui/screens/routes/CRouteLegend.h"
#include "ui/toolkit/lists/CListBaseDlg.h"

namespace screens {

// Timers of the automatic mode: paging (more rows than a page) and closing (one page).
inline constexpr uint32_t kLegendPageTimerId = 7001;
inline constexpr uint32_t kLegendCloseTimerId = 6002;
inline constexpr uint32_t kLegendFirstPeriodMs = 7500;
inline constexpr uint32_t kLegendPagePeriodMs = 5000;

class CLegendDlg : public toolkit::CListBaseDlg, public CRouteLegend {
 public:
  explicit CLegendDlg(platform::fw::Window* parent);

  int Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish) override;
  void AddRow(int32_t row, const std::u16string& text, int32_t kind, double distanceKm,
              const jGeoPoint* point, double timeH) override;
  // 0 when no point was chosen.
  int GetChosenPoint(jGeoPoint* out) const;

  bool OnInitDialog() override;
  void OnTimer(uint32_t id) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  bool PreTranslateMessage(platform::fw::Message& message) override;
  // The dialog ends only through its buttons, its timers and cancel.
  void OnOK() override {}

  // Set by the caller before the run.
  bool automatic = false;

 private:
  void Close();
  void StopTimers();

  jGeoPoint m_chosen{};
  bool m_timersRunning = false;
};

}  // namespace screens
