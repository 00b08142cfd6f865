// A presented frame kept as a picture: 24-bit BMP, written whole or not at all.
#pragma once

#include <string>

#include "platform/fw/display/Display.h"

namespace shell {

bool WriteFrameBmp(const platform::fw::Frame565& frame, const std::string& path);

}  // namespace shell
