// Map texts in the interface's letters at the drawing level. The draw context converts every
// map text through Transliterate before it is drawn; the rule is the program's one spelling of
// map names (engine/core/text/jNameSpelling.h), so render, the navigator and the lists spell a
// name the same. The screen level may put its own conversion in front (ConvertByLanguage).
//
// Every writer here is bounded by the capacity it is given and never writes past it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/text/jNameSpelling.h"

class jDrawContext;

// Output characters (terminator included) that hold the conversion of any text of length
// characters; 1 for a negative length.
constexpr int64_t TransliterationCapacity(int32_t length) { return SpellingCapacity(length); }

// The text as the context's conversion gives it for drawing (jDrawContext::Transliterate or the
// upper level's replacement), with a buffer sized so that no conversion can overrun it.
// length < 0: up to the NUL. An empty result for a null text.
std::u16string ConvertTextForDrawing(jDrawContext& context, const char16_t* text, int32_t length);
