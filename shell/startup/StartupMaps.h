// The maps a start without a map list ("atlas") opens: every ".dcm" file found under the
// program folder and the storage cards, narrowed to the named maps of the two capitals and the
// continent map when any of them is there, and the first view that goes with them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

namespace shell {

// The map table holds no more maps than this.
inline constexpr size_t kMaxStartupMaps = 256;

struct StartupMapChoice {
  std::vector<std::u16string> maps;  // to open, in the order found
  // With a named map the view opens at scale over centre; without one at the first map's own
  // centre and scale.
  bool namedView = false;
  double scale = 0.0;
  jGeoPoint centre;
};

// The map files under each folder (symbolic links, dot-names and other non-regular files left
// out), in the folders' order and each folder's name order: names of at least five characters
// ending in ".dcm" without regard to case; at most platform::kMaxScanFiles in all.
std::vector<std::u16string> ScanMapFolders(const std::vector<std::u16string>& folders);

// From the last found path to the first, the first of each named map ("78spb.dcm", "47len.dcm",
// "77mos.dcm", "50mos.dcm", "eurasia.dcm") is kept and every other path dropped; without any,
// every path is kept (at most kMaxStartupMaps).
StartupMapChoice ChooseStartupMaps(const std::vector<std::u16string>& found);

}  // namespace shell
