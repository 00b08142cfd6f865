// Start-up's removal of the half-written copies that saves cut short by a kill left in the
// program's own folders: the program folder (bookmarks, routes, atlas, layers...), the
// screenshot folder, and beside the settings file the copies of that file only (a profile
// named on the command line may sit among the user's own files).
#pragma once

#include <cstddef>
#include <string_view>

namespace shell {

// The number of files removed.
size_t RemoveStaleTempFiles(std::u16string_view settingsPath);

}  // namespace shell
