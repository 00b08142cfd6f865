// The route commands of the menus: the route list ("routelist", the "Load..." command) and
// keeping the current route among the saved routes ("routesave").
//
// While the route line is followed, the list is the route files ("*.way") of the program folder
// by name, headed by the planned road route when the current map has one; the chosen entry
// becomes the route line. Otherwise the list is the saved routes screen.
#pragma once

#include <string>
#include <vector>

namespace shell {

class OrtaviaDoc;

inline constexpr char16_t kRouteFileSuffix[] = u".way";
inline constexpr char16_t kSavedRoutesFileName[] = u"routes.dat";

// The names ("*.way" without the suffix) of the route files in folder, in the order the list
// shows them (without regard to case).
std::vector<std::u16string> RouteFileNames(std::u16string_view folder);

// The route list; a file that cannot be read shows "Error reading file " and its path.
void ListRoutes(OrtaviaDoc& doc);
// The current route (start, intermediate points, finish) as a new saved-route group, then
// "routes.dat" written; "Cannot save <path>" when it cannot be. 1 when saved; 0 without a
// context, without a route or on failure.
int SaveRoute(OrtaviaDoc& doc);

}  // namespace shell
