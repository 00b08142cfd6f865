// The chart of a map set: a jChart that can be attached to an engine context. While attached it
// sits in the context's chain of open charts (jOpenChart) and owns the transform from its chart
// units to the view's pixels, which the context rebuilds after every change of view. It also
// owns the draw list the drawing level made for it and the overlay markers the update overlays
// wrote, and knows the map set it belongs to (not owned; held as what the context knows of a map
// set, so this layer does not depend on the map-set class).
//
// Destruction frees the overlay markers, deletes the draw list, detaches the chart and closes
// it, in that order (the draw list may still look at the chart while it goes).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/jChartSetBase.h"
#include "engine/core/jOpenChart.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/jDrawListBase.h"

class jContext;
class jRouter;

// Bits of jUpdatableChart flags.
inline constexpr uint16_t kChartFlagStar = 0x0001;         // catalog entry carries '*'
inline constexpr uint16_t kChartFlagBase = 0x0002;         // the map set's base chart ('@')
inline constexpr uint16_t kChartFlagLeftTraffic = 0x0004;  // the map set drives on the left

class jUpdatableChart : public jChart, public jOpenChart {
 public:
  jUpdatableChart();
  ~jUpdatableChart() override;

  // Makes the transform from the chart's projection to the context's view projection, records
  // the context and the map set and appends the chart to the context's chain (which marks the
  // view changed). 0 when the chart is attached already, has no projection, or the transform is
  // degenerate; 1 when attached.
  int Attach(jContext* context, jChartSetBase* mapSet);
  // Leaves the chain (marking the view changed) and drops the transform and the map set.
  // 1 when detached, 0 when the chart was not attached.
  int Detach();

  // The geographic box of the chart's pixel box; false before the chart has a projection.
  bool GetGeoBox(jGeoBox& box) const override;

  jContext* Context() const { return OpenContext(); }
  jChartSetBase* MapSet() const { return m_mapSet; }
  // The road graph of the chart's map set, or null while detached.
  jRouter* Router() const;

  uint16_t Flags() const { return m_flags; }
  void SetFlags(uint16_t flags) { m_flags = flags; }
  bool HasFlag(uint16_t flag) const { return (m_flags & flag) != 0; }

  jDrawListBase* DrawList() const { return m_drawList.get(); }
  // Takes the draw list; the one held before is deleted.
  void SetDrawList(std::unique_ptr<jDrawListBase> drawList) { m_drawList = std::move(drawList); }

  // Overlay markers: an engine block (jAlloc) of 32-bit words, or null.
  uint32_t* OverlayMarkers() const { return m_overlayMarkers; }
  uint32_t OverlayMarkerCount() const { return m_overlayMarkerCount; }
  // Takes the block (freeing the one held before); null with count 0 clears.
  void SetOverlayMarkers(uint32_t* block, uint32_t count);

 private:
  jChartSetBase* m_mapSet = nullptr;
  uint16_t m_flags = 0;
  std::unique_ptr<jDrawListBase> m_drawList;
  uint32_t* m_overlayMarkers = nullptr;
  uint32_t m_overlayMarkerCount = 0;
};
