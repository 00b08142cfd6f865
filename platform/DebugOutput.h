// The debug output: diagnostic lines for the developer (the font loader's complaints, for
// one). They go to standard error unless a test installs a sink to read them.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

void DebugOutput(std::string_view text);
void DebugOutput(std::u16string_view text);
// Replaces where the lines go; an empty function restores standard error.
void SetDebugOutputSink(std::function<void(std::string_view)> sink);

}  // namespace platform
