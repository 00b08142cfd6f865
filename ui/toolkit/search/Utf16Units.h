#pragma once

// The search's per-character tables (upper case, T9 keys, character ranks, first-key buckets)
// hold one entry for every UTF-16 code unit.

#include <cstddef>

namespace toolkit {

inline constexpr size_t kUtf16Units = 0x10000;

}  // namespace toolkit
