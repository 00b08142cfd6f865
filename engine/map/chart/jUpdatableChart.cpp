/*
 * Attaches a chart to a context and detaches it again, gives the chart's geographic box and road
 * graph, and holds the overlay-marker block. Attach builds an affine transform from the chart's
 * projection to the context's view projection. It keeps the transform only once the context has
 * taken the chart. Detach undoes each of those steps.
 */
#include "engine/map/chart/jUpdatableChart.h"

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"

jUpdatableChart::jUpdatableChart() = default;

jUpdatableChart::~jUpdatableChart() {
  SetOverlayMarkers(nullptr, 0);
  m_drawList.reset();
  Detach();
  Close();
}

int jUpdatableChart::Attach(jContext* context, jChartSetBase* mapSet) {
  // A held transform or a context already set both mean the chart is attached.
  if (context == nullptr || m_transform != nullptr || OpenContext() != nullptr) return 0;
  if (Projection() == nullptr) return 0;
  auto transform =
      std::make_unique<jAffineTransform>(this, Projection(), &context->ViewProjection());
  if (!transform->Rebuild()) return 0;
  // If the context refuses the chart, the local unique_ptr still owns the transform and frees it
  // on return.
  if (!context->AddOpenChart(this)) return 0;
  m_transform = std::move(transform);
  m_mapSet = mapSet;
  return 1;
}

int jUpdatableChart::Detach() {
  jContext* context = OpenContext();
  if (context == nullptr) return 0;
  context->RemoveOpenChart(this);
  m_transform.reset();
  m_mapSet = nullptr;
  return 1;
}

bool jUpdatableChart::GetGeoBox(jGeoBox& box) const {
  if (Projection() == nullptr) return false;
  box = Projection()->GetGeoBox();
  return true;
}

jRouter* jUpdatableChart::Router() const { return jContext::RouterOf(m_mapSet); }

void jUpdatableChart::SetOverlayMarkers(uint32_t* block, uint32_t count) {
  // Passing the block already held does not free it, so setting the same block again is harmless.
  if (m_overlayMarkers != nullptr && m_overlayMarkers != block) {
    jFree(m_overlayMarkers, kChartAllocName, __LINE__);
  }
  m_overlayMarkers = block;
  m_overlayMarkerCount = block != nullptr ? count : 0;
}
