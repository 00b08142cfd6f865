// The context's interface texts: the status strings of the view moves and of the map work, by
// string id (the Russian text at its own id), and the texts chosen by the interface code page.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// String ids (English; the Russian text is at the id + 1 unless noted).
inline constexpr uint32_t kStrIndexing = 135;       // Russian at 138
inline constexpr uint32_t kStrIndexingRu = 138;
inline constexpr uint32_t kStrSeeking = 137;        // Russian at 140
inline constexpr uint32_t kStrSeekingRu = 140;
inline constexpr uint32_t kStrMovingLeft = 149;
inline constexpr uint32_t kStrMovingUp = 151;
inline constexpr uint32_t kStrMovingRight = 153;
inline constexpr uint32_t kStrMovingDown = 155;
inline constexpr uint32_t kStrStepBack = 157;
inline constexpr uint32_t kStrZoomingIn = 159;
inline constexpr uint32_t kStrZoomingOut = 161;
inline constexpr uint32_t kStrMoving = 163;
inline constexpr uint32_t kStrScaling = 165;
inline constexpr uint32_t kCyrillicUiCodePage = 1251;

// The text of a string id; empty when the table has none.
std::u16string ContextString(uint32_t id);
// The English id's text in the interface language: the Russian id for code page 1251.
std::u16string ContextStringFor(uint32_t englishId, uint32_t russianId, int codePage);

}  // namespace shell
