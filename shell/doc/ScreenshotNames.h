// Where screenshots go: the first storage card's "Ortavia/ScreenShots", else the documents
// folder's ($XDG_DOCUMENTS_DIR, else $HOME/Documents), and the file for a moment,
// "YYYY_MM_DD_(hh_mm_ss).bmp" with "_2", "_3" ... when the name is taken.
#pragma once

#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace shell {

std::u16string ScreenshotFolder();
std::u16string ScreenshotPath(std::u16string_view folder, const platform::LocalDateTime& time);

}  // namespace shell
