// The temporary files the atomic writer (File.h) leaves behind when the program is killed in
// the middle of a save: "<target>.tmp." followed by mkstemp's six letters and digits. Start-up
// removes those of its own folders, so repeated kills do not pile up half-written copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What the atomic writer appends to its target's name: the marker and mkstemp's template.
inline constexpr char kTempFileMarker[] = ".tmp.";
inline constexpr char kTempFileTemplate[] = "XXXXXX";
// Younger files may be another instance's save in progress.
inline constexpr int64_t kStaleTempFileAgeS = 60;

// True for "<name>.tmp.XXXXXX" with a non-empty name beginning with prefix and six ASCII
// letters or digits after the marker.
bool IsTempFileName(std::u16string_view fileName, std::u16string_view prefix);

// Removes the regular files of folder (not below it; no symbolic links) whose names are
// temporary-file names beginning with prefix and that were last written at least
// kStaleTempFileAgeS ago. The number removed.
size_t RemoveStaleTempFiles(std::u16string_view folder, std::u16string_view prefix);

}  // namespace platform
