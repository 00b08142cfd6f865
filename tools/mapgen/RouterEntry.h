// The demo city's "Router.ndx": the road graph the engine would build from the map's base
// chart, written in the graph file format with the map's catalog values, so that the engine
// reads it from the archive instead of building and caching its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mapgen {

// Opens the map file as the engine does, builds the graph of its base chart and returns the
// file's bytes. False, with a reason, when the map or its base chart cannot be read.
bool BuildRouterEntry(std::u16string_view mapPath, std::string& bytes, std::string* error);

// The same bytes from a map about to be written, without writing it and reading it back: the
// catalog's text and entryBytes, which gives an entry's bytes by its archive name (null when the
// map has no such entry). False, with a reason, when the catalog or its base chart cannot be
// read.
bool BuildRouterEntry(std::string_view catalogText,
                      const std::function<const std::string*(std::string_view)>& entryBytes,
                      std::string& bytes, std::string* error);

}  // namespace mapgen
