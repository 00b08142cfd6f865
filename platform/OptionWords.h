#pragma once

// The words every program of the project uses about its command line, so the navigator and the
// tools say a thing the same way.

#include <string>
#include <string_view>

namespace platform {

// "OPTION needs a value": the line ended where the option's value belongs.
inline std::string OptionNeedsValue(std::string_view option) {
  return std::string(option) + " needs a value";
}

}  // namespace platform
