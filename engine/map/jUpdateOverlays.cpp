#include "engine/map/jUpdateOverlays.h"

// Stand-ins until the overlay reader exists: no map has an overlay.
int32_t ReadUpdateStamp(uint16_t, std::u16string_view) { return 0; }

int LoadChartOverlays(jContext&, jChartSet&, std::u16string_view, bool) { return 0; }
