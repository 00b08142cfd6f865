// Stand-in of the route legend screen until it is built (docs/STANDINS.md), with the screen's
// own names and calling order: `CRouteLegend` keeps the code page and the rows built over the
// router, `CLegendDlg` is built with Build, run with DoModal and read with GetChosenPoint. Built,
// it makes no rows; run, it shows nothing and chooses no row, unless a test or a script installed
// BuildAnswer() (rows) or Answer() (the modal result and the chosen point). Every run is counted
// in Runs().
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/jGeoPoint.h"
#include "ui/screens/ScreenStandIns.h"

class jRouter;

namespace platform::fw {
class Window;
}

namespace screens {

class CRouteLegend {
 public:
  virtual ~CRouteLegend() = default;
  // 1 when it ran, 0 without a route; start and finish may be null (a legend without ends).
  virtual int Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish);
  int32_t RowCount() const { return m_rows; }

  // The interface code page, set by the caller before Build.
  int codePage = 0;

 protected:
  int32_t m_rows = 0;
};

class CLegendDlg : public CRouteLegend, public StandInRecord<CLegendDlg> {
 public:
  explicit CLegendDlg(platform::fw::Window* parent);
  int Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish) override;
  // 1 (OK) when a row was chosen, else closed.
  int DoModal();
  // 1 and the point when a row was chosen.
  int GetChosenPoint(jGeoPoint& out) const;

  // Set by the caller before the dialog is shown: the legend pages through the rows ahead.
  uint8_t automatic = 0;

  // What an answer sees and sets.
  void SetRows(int32_t rows) { m_rows = rows; }
  void Choose(const jGeoPoint& point) { m_chosen = point; }
  const jGeoPoint* Start() const { return m_hasStart ? &m_start : nullptr; }
  const jGeoPoint* Finish() const { return m_hasFinish ? &m_finish : nullptr; }

  // Called by Build for the rows; Answer() by DoModal for the result.
  static std::function<int(CLegendDlg&)>& BuildAnswer();

 private:
  jGeoPoint m_chosen;
  jGeoPoint m_start;
  jGeoPoint m_finish;
  bool m_hasStart = false;
  bool m_hasFinish = false;
};

}  // namespace screens
