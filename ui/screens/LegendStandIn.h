// Stand-in of the route legend screen until it is built (docs/STANDINS.md): `CRouteLegend`
// takes what the legend is built over (the road graph, the route's ends, the code page and the
// caller's flag) and makes no rows, so `CLegendDlg` shows nothing and chooses no row. Every
// legend asked for is recorded, so the callers' conditions can be checked.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/jGeoPoint.h"

struct jRouter;

namespace screens {

class CRouteLegend {
 public:
  // start and finish may be null (the legend then has neither end).
  CRouteLegend(const jRouter* router, const jGeoPoint* start, const jGeoPoint* finish,
               int codePage, int flag);
  int32_t RowCount() const { return 0; }
  const jRouter* Router() const { return m_router; }

 private:
  const jRouter* m_router;
};

class CLegendDlg {
 public:
  explicit CLegendDlg(CRouteLegend& legend) : m_legend(legend) {}
  // 1 when the user chose a row (never here), else 0.
  int DoModal();

 private:
  CRouteLegend& m_legend;
};

// What a legend was built with.
struct LegendRequest {
  bool withStart = false;
  bool withFinish = false;
  int codePage = 0;
  int flag = 0;
};
const std::vector<LegendRequest>& LegendRequests();
void ClearLegendRequests();

}  // namespace screens
