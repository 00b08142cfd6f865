// The demo city's "Router.ndx": the road graph the engine would build from the map's base
// chart, written in the graph file format with the map's catalog values, so that the engine
// reads it from the archive instead of building and caching its own.
#pragma once

#include <string>
#include <string_view>

namespace mapgen {

// Opens the map file as the engine does, builds the graph of its base chart and returns the
// file's bytes. False, with a reason, when the map or its base chart cannot be read.
bool BuildRouterEntry(std::u16string_view mapPath, std::string& bytes, std::string* error);

}  // namespace mapgen
