// The arrow-key search shared by the skinned menus and the table layouts: from the focused
// rectangle, the nearest candidate ahead in the key's direction that overlaps it across the
// direction of travel; with none ahead, the farthest one behind (the focus wraps).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace toolkit {

inline constexpr uint32_t kKeyLeft = 37;
inline constexpr uint32_t kKeyUp = 38;
inline constexpr uint32_t kKeyRight = 39;
inline constexpr uint32_t kKeyDown = 40;

// candidates: every focusable rectangle (the focus among them or not; its first copy is
// dropped). Nothing when no candidate is left or the key is no arrow.
std::optional<platform::gdi::Rect> PickFocusRect(std::vector<platform::gdi::Rect> candidates,
                                                 const platform::gdi::Rect& focus, uint32_t key);

}  // namespace toolkit
