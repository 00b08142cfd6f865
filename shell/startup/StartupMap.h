// Opening the map the command line names at start-up. The view opens at the stored view when
// it lies on the map, else at the map's centre and scale.
#pragma once

#include <string>

namespace shell {

class OrtaviaContext;

// Opens the map at path (relative to the working directory or whole) into the context's map
// table, under its whole path and in the entry that already names it if one does, and sets the
// first view; false with error set. damaged (may be null) tells a map file that is there but
// cannot be read as a map (its entry is then left out of the table) from a missing one.
bool OpenMapFile(OrtaviaContext& context, const std::u16string& typed, std::string& error,
                 bool* damaged = nullptr);

}  // namespace shell
