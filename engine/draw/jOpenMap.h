// Replacing the map table by the list of map files the user chose (and, at start-up without an
// atlas, by the map files found by searching). Maps already in the table keep their entries,
// with their open map sets and loaded charts; the others are opened anew and get their layer
// switches from the "layers" file in the program folder; maps no longer listed are closed. The
// new table is written to the atlas.
//
// The "layers" file (jNameValueFile.h) keeps, per map file name, a mask of the layers switched
// off: bit k set hides layer k + 1; layers above 32 are always shown.
//
// Locks: the map table is swapped under LockMapData and LockTrail, taken in that order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class jChartSet;
class jDrawContext;
class jNameValueFile;

inline constexpr char16_t kLayersFileName[] = u"layers";

// Results of OpenMap.
inline constexpr int kOpenMapDone = 0;      // replaced, unchanged, or a lock was not taken
inline constexpr int kOpenMapNoMemory = 4;  // no memory for the new table

// Switches the layers of mapSet, from its layer count down to 1, by the entry of layers named
// after the map file at mapPath; false (nothing switched) when layers has no such entry.
bool ApplyLayerSwitches(const jNameValueFile& layers, jChartSet& mapSet,
                        std::u16string_view mapPath);

// Makes the map files at paths, in that order, the map table. Returns kOpenMapDone without a
// change when the table already holds exactly these maps. Map files that do not open are left
// out, and their paths added to unopened (may be null) for the user to be told. The current
// map stays current when it is still listed; otherwise there is none. With showStatus the
// status line shows "Loading..." (and "Seeking..." when the route is re-planned) and the views
// are asked to redraw.
int OpenMap(jDrawContext& context, const std::vector<std::u16string>& paths, bool showStatus,
            std::vector<std::u16string>* unopened = nullptr);
