#include "ui/screens/LegendStandIn.h"

namespace screens {
namespace {
std::vector<LegendRequest>& Requests() {
  static std::vector<LegendRequest> requests;
  return requests;
}
}  // namespace

CRouteLegend::CRouteLegend(const jRouter* router, const jGeoPoint* start, const jGeoPoint* finish,
                           int codePage, int flag)
    : m_router(router) {
  Requests().push_back(LegendRequest{start != nullptr, finish != nullptr, codePage, flag});
}

int CLegendDlg::DoModal() { return m_legend.RowCount() > 0 ? 1 : 0; }

const std::vector<LegendRequest>& LegendRequests() { return Requests(); }
void ClearLegendRequests() { Requests().clear(); }

}  // namespace screens
