// Opening one map file at start-up: the map the command line names, or, until the document's
// start-up load scans for the named maps, the first ".dcm" the program folder's scan finds. The
// view opens at the stored view when it lies on the map, else at the map's centre and scale.
#pragma once

#include <string>

namespace shell {

class OrtaviaContext;

// The first map file of the scan of folder (DECISIONS 43's limits); empty when none.
std::u16string FirstMapInFolder(const std::u16string& folder);
// Opens path into the context's map table and sets the first view; false with error set.
bool OpenMapFile(OrtaviaContext& context, const std::u16string& path, std::string& error);

}  // namespace shell
