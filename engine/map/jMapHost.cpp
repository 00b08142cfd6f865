/*
 * Gives jMapHost its neutral answers: the status text, position log and both settings do nothing
 * or answer off, and a new chart receives only an empty draw list.
 */
#include "engine/map/jMapHost.h"

#include <memory>
#include <new>

#include "engine/map/jDrawListBase.h"
#include "engine/map/chart/jUpdatableChart.h"

jMapHost::~jMapHost() = default;

void jMapHost::SetStatusText(std::u16string_view) {}

bool jMapHost::CreateCellPainter(jUpdatableChart& chart) {
  std::unique_ptr<jDrawListBase> drawList(new (std::nothrow) jDrawListBase());
  if (drawList == nullptr) return false;
  chart.SetDrawList(std::move(drawList));
  return true;
}

void jMapHost::ClearPositionLog() {}

bool jMapHost::MappedMemoryOn() const { return false; }

bool jMapHost::UseLimitsUpdOn() const { return false; }
