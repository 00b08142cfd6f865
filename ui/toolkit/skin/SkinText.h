// Word-wrapped texts of skinned cells and buttons: a text that does not fit its rectangle's
// width on one line is broken at the last blank that fits (the blank dropped), else inside its
// first word with a hyphen where the sound rule allows (Hyphenation.h), else at the last
// character that fits. The
// lines share the rectangle's height: when one line's height is less than the share, the block
// is centred and each line takes its own height, else each line takes its share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Dc.h"

namespace toolkit {

inline constexpr size_t kMaxSkinTextLength = 256;

// The lines of text in the dc's font for a width (one line when it fits, or when not even its
// first character does).
std::vector<std::u16string> WrapSkinText(platform::gdi::Dc& dc, std::u16string_view text,
                                         int32_t widthPx);
// Draws the lines in rect, each in its band, with a DrawText format.
void DrawSkinLines(platform::gdi::Dc& dc, const std::vector<std::u16string>& lines,
                   const platform::gdi::Rect& rect, uint32_t format);

}  // namespace toolkit
