// System colours from a fixed table (the handheld's default scheme); the index may carry the
// platform's system-colour-index flag 0x40000000. 0 for an index outside the table.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace platform::gdi {

inline constexpr uint32_t kSysColorIndexFlag = 0x40000000;
inline constexpr int kColorActiveCaption = 2;
inline constexpr int kColorBtnFace = 15;
inline constexpr int kColorBtnHighlight = 20;
inline constexpr int kColorMenu = 4;
inline constexpr int kColorHighlight = 13;

ColorRef GetSysColor(uint32_t index);

}  // namespace platform::gdi
