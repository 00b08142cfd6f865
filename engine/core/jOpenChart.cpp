/*
 * Unlinks a destroyed chart from its context's open-chart chain.
 */
#include "engine/core/jOpenChart.h"

#include "engine/core/jContext.h"

jOpenChart::~jOpenChart() {
  if (m_openContext != nullptr) m_openContext->RemoveOpenChart(this);
}
