// Turning the address search's chosen item into a result name and points.
#include "ui/screens/search/CFullSearch.h"

namespace screens {

CFullSearch::ItemKind CFullSearch::ChosenItemKind() const { return ItemKind::kChart; }

int32_t CFullSearch::ScanChartFeatures(int32_t, bool, std::u16string*) const { return -1; }

int CFullSearch::ShowResult() { return 0; }

int CFullSearch::ShowAllResults() { return 0; }

int CFullSearch::ResolveRoutePoint() { return 0; }

int CFullSearch::ResolveBookmark() { return 0; }

}  // namespace screens
