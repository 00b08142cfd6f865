// Opening the map the command line names at start-up. The view opens at the stored view when
// it lies on the map, else at the map's centre and scale.
#pragma once

#include <string>

namespace shell {

class OrtaviaContext;

// Opens path into the context's map table and sets the first view; false with error set.
bool OpenMapFile(OrtaviaContext& context, const std::u16string& path, std::string& error);

}  // namespace shell
