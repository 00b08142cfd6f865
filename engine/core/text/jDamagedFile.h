// User files the program rewrites (point lists, the quick menu, saved routes) that were read with
// damage are copied aside as "NAME.bad" before anything can rewrite them, so that what the
// reader skipped is not lost with the next save.
#pragma once

#include <string>
#include <string_view>

inline constexpr char16_t kDamagedFileSuffix[] = u".bad";

// Copies the file to its ".bad" name (replacing an older copy) and logs where; false when the
// copy could not be written.
bool KeepDamagedFile(std::u16string_view path);
