/*
 * Chooses which rectangle the arrow-key focus moves to. PickFocusRect drops the focus itself,
 * keeps candidates that overlap the focus across the direction of travel, or all of them when none
 * do, and then ranks them by Distance through Better.
 */
#include "ui/toolkit/menus/FocusSearch.h"

#include <algorithm>

namespace toolkit {
namespace {

using platform::gdi::Rect;

bool Overlaps(const Rect& c, const Rect& focus, uint32_t key) {
  // Left and right compare vertical spans; up and down compare horizontal spans.
  if (key == kKeyLeft || key == kKeyRight) return c.top < focus.bottom && focus.top < c.bottom;
  return c.left < focus.right && focus.left < c.right;
}

int32_t Distance(const Rect& c, const Rect& focus, uint32_t key) {
  switch (key) {
    // Positive means ahead in the key's direction; for Right, focus left 100 and candidate left
    // 160 give 60, candidate left 20 gives -80.
    case kKeyLeft: return focus.right - c.right;
    case kKeyUp: return focus.bottom - c.bottom;
    case kKeyRight: return c.left - focus.left;
    default: return c.top - focus.top;
  }
}

// Ahead beats behind; nearer ahead wins; behind, the farther wins; ties keep the earlier.
bool Better(int32_t d, int32_t best) {
  if (d >= 0 && best < 0) return true;
  if (d >= 0 && best >= 0) return d < best;
  // Among candidates behind, the more negative distance wins, so the focus wraps to the far end.
  if (d < 0 && best < 0) return d < best;
  return false;
}

}  // namespace

std::optional<Rect> PickFocusRect(std::vector<Rect> candidates, const Rect& focus, uint32_t key) {
  if (key < kKeyLeft || key > kKeyDown) return std::nullopt;
  if (auto it = std::find(candidates.begin(), candidates.end(), focus); it != candidates.end()) {
    candidates.erase(it);
  }
  if (candidates.empty()) return std::nullopt;
  std::vector<Rect> kept;
  for (const Rect& c : candidates) {
    if (!(c == focus) && !c.IsEmpty() && Overlaps(c, focus, key)) kept.push_back(c);
  }
  // When every candidate would be rejected, none is.
  if (!kept.empty()) candidates = std::move(kept);
  size_t best = 0;
  int32_t bestDistance = Distance(candidates[0], focus, key);
  for (size_t i = 1; i < candidates.size(); ++i) {
    const int32_t d = Distance(candidates[i], focus, key);
    if (Better(d, bestDistance)) {
      best = i;
      bestDistance = d;
    }
  }
  return candidates[best];
}

}  // namespace toolkit
