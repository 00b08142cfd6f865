// Status codes at the skin toolkit's edge: the platform's COM values, so that a caller can tell
// "not found" (S_FALSE) from a failure and failures from one another.
#pragma once

#include <cstdint>

namespace toolkit {

inline constexpr int32_t S_OK = 0;
inline constexpr int32_t S_FALSE = 1;  // not found, nothing done
inline constexpr int32_t E_POINTER = static_cast<int32_t>(0x80004003u);
inline constexpr int32_t E_INVALIDARG = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);

}  // namespace toolkit
