// What the map-table operations (jMapTableOps.h, jAtlas.h) need of the engine context. In the
// program the drawing level (jDrawContext) is the host: it owns the map table through its
// jContext part and fills the services below from the levels above it (the status line of the
// screen level, the cell-painter factory, the GPS position log, the registry settings).
//
// Only MapContext is required; every other service has a neutral answer here, so tools and
// tests can run the map operations with nothing above the map layer.
#pragma once

#include <string_view>

class jContext;
class jUpdatableChart;

class jMapHost {
 public:
  jMapHost() = default;
  virtual ~jMapHost();
  jMapHost(const jMapHost&) = delete;
  jMapHost& operator=(const jMapHost&) = delete;

  // The context whose map table, locks and program folder the operations use.
  virtual jContext& MapContext() = 0;

  // Puts a text into the status line the next frame shows ("<< CANNOT READ FILE x >>").
  // Nothing here.
  virtual void SetStatusText(std::u16string_view text);
  // Makes the cell painter of a chart that was just attached; false when it cannot be made.
  // Here the chart gets an empty draw list.
  virtual bool CreateCellPainter(jUpdatableChart& chart);
  // Clears the GPS position log; the caller holds LockPositionLog. Nothing here.
  virtual void ClearPositionLog();
  // The setting "MappedMemory": base charts are kept as memory images beside their maps.
  // Off here, as the setting starts.
  virtual bool MappedMemoryOn() const;
  // The setting "UseLimitsUpd": the speed-limit overlay is applied. Off here, as the setting
  // starts.
  virtual bool UseLimitsUpdOn() const;
};
