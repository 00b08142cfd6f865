#include "engine/core/jChartSetBase.h"

// Out of line so that the class's virtual table lives in this layer.
jChartSetBase::~jChartSetBase() = default;
