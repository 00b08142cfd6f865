// The plain colours tests draw with and probe for: as the drawing calls take them (ColorRef,
// 0x00BBGGRR) and as the RGB565 pixels a canvas holds.
#pragma once

#include <cstdint>

namespace testsupport {

inline constexpr uint32_t kWhiteRef = 0xFFFFFF;
inline constexpr uint32_t kBlackRef = 0x000000;
inline constexpr uint32_t kRedRef = 0x0000FF;
inline constexpr uint32_t kGreenRef = 0x00FF00;
inline constexpr uint32_t kBlueRef = 0xFF0000;

inline constexpr uint16_t kWhite565 = 0xFFFF;
inline constexpr uint16_t kBlack565 = 0x0000;
inline constexpr uint16_t kRed565 = 0xF800;
inline constexpr uint16_t kGreen565 = 0x07E0;
inline constexpr uint16_t kBlue565 = 0x001F;
// 128, 128, 128.
inline constexpr uint16_t kGrey565 = 0x8410;

}  // namespace testsupport
