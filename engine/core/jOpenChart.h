// The part of a chart that the engine context knows: while a chart is attached to the context
// it sits in the context's chain of open charts, and its transform from chart units to view
// pixels (owned by the chart) is rebuilt after every change of view. The chart of a map set
// derives from this; attaching (which makes the transform) and detaching belong to that chart.
//
// The chain is ordered by attachment, the first attached chart at its head. A chart leaves the
// chain when it is detached or destroyed, so the context can delete every chart still in its
// chain one after the other when it is destroyed.
#pragma once

#include <memory>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/geometry/jProjection.h"

class jContext;

class jOpenChart {
 public:
  jOpenChart() = default;
  // Leaves the context's chain when the chart is still in it.
  virtual ~jOpenChart();
  jOpenChart(const jOpenChart&) = delete;
  jOpenChart& operator=(const jOpenChart&) = delete;

  // The geographic box the chart covers; false when it has none (not loaded).
  virtual bool GetGeoBox(jGeoBox& box) const = 0;

  jAffineTransform* Transform() const { return m_transform.get(); }
  // The context whose chain holds the chart, or null.
  jContext* OpenContext() const { return m_openContext; }
  jOpenChart* NextOpen() const { return m_nextOpen; }
  jOpenChart* PrevOpen() const { return m_prevOpen; }

 protected:
  // Made when the chart is attached, dropped when it is detached.
  std::unique_ptr<jAffineTransform> m_transform;

 private:
  friend class jContext;  // the chain links are the context's to change

  jContext* m_openContext = nullptr;
  jOpenChart* m_prevOpen = nullptr;
  jOpenChart* m_nextOpen = nullptr;
};
