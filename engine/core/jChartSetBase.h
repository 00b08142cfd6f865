// What the engine context knows of a map set. The map set itself (`jChartSet`: one open map
// archive with its catalog, chart entries, layers and map-information records) belongs to the
// map layer, which derives it from this class; the context owns map sets through their map-table
// entries and reaches them only through what is declared here, so this layer never needs the
// map layer's headers.
//
// Ownership: a map set is owned by its map-table entry and deleted through the virtual
// destructor. It holds its road graph (jRouter) by value. Deleting a map set never calls back
// into the context's virtual operations, so the context may free its map table while it is being
// destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "engine/core/jRouterTypes.h"

class jContext;

// Flags of jChartSetBase::UnloadCharts.
inline constexpr int kUnloadOrdinaryCharts = 0x1;  // entries without flag characters
inline constexpr int kUnloadFlaggedCharts = 0x2;   // '@', '*' and '&' entries
inline constexpr int kUnloadAllCharts = kUnloadOrdinaryCharts | kUnloadFlaggedCharts;

class jChartSetBase {
 public:
  // Bits of flags.
  static constexpr uint16_t kFlagEdited = 0x0001;       // the road graph holds user edits
  static constexpr uint16_t kFlagLeftTraffic = 0x0002;  // "#lefttraffic"

  explicit jChartSetBase(jContext* owner) : m_owner(owner) {}
  virtual ~jChartSetBase();
  jChartSetBase(const jChartSetBase&) = delete;
  jChartSetBase& operator=(const jChartSetBase&) = delete;

  jContext* Owner() const { return m_owner; }

  // True while the map set has an archive handle, open or closed to be reopened on demand.
  virtual bool HasArchive() const = 0;
  // Releases the charts of the entries that flags selects (kUnload...); the number released.
  virtual int UnloadCharts(int flags) = 0;
  // Reads a map-information text file and adds its record, or replaces the record of the same
  // title. 1 when a record was added or replaced.
  virtual int AddMapInfoText(std::u16string_view path) = 0;

  // The home box that "show whole map" zooms to is the catalog extent; a map set holds one
  // once its catalog gave an extent with north above south and east of west.
  bool HasHomeBox() const { return extentNorth > extentSouth && extentEast > extentWest; }

  // Catalog extent, radians, from the catalog's first data line, with the line's two further
  // numbers (converted as the extent is, stored for the drawing).
  double extentNorth = 0.0;
  double extentWest = 0.0;
  double extentSouth = 0.0;
  double extentEast = 0.0;
  double extentFurther[2] = {};
  uint16_t flags = 0;
  // Set while the map's graph or charts are being replaced (an update in progress): the frame's
  // pending reloads wait for it; the route reload clears it.
  std::atomic<uint8_t> busy{0};
  jRouter router;

 private:
  jContext* m_owner = nullptr;
};
