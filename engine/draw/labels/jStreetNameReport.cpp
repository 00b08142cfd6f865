#include "engine/draw/labels/jStreetNameReport.h"

#include <algorithm>

void jStreetNameReport::Seen(std::u16string_view name, double drawnPx, double nameWidthPx) {
  Road& road = m_roads[std::u16string(name)];
  road.drawnPx = std::max(road.drawnPx, drawnPx);
  road.nameWidthPx = std::max(road.nameWidthPx, nameWidthPx);
}

void jStreetNameReport::Labelled(std::u16string_view name) {
  ++m_roads[std::u16string(name)].labels;
}

int32_t jStreetNameReport::EligibleCount() const {
  return static_cast<int32_t>(std::count_if(m_roads.begin(), m_roads.end(),
                                            [](const auto& entry) { return entry.second.Eligible(); }));
}

int32_t jStreetNameReport::EligibleLabelledCount() const {
  return static_cast<int32_t>(std::count_if(m_roads.begin(), m_roads.end(), [](const auto& entry) {
    return entry.second.Eligible() && entry.second.labels > 0;
  }));
}
