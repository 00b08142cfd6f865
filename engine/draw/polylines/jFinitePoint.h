#pragma once

// Points with a coordinate that is not finite (a projection's overflow, a degenerate offset)
// are skipped by the polyline passes rather than drawn.

#include <cmath>

#include "engine/core/geometry/jPointD.h"

inline bool IsFinitePoint(const jPointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
