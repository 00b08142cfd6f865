// The T9 character map that the search engine reads from the skin documents. Until the search
// engine lands these are stand-ins (docs/STANDINS.md): loading reads nothing and succeeds, and
// clearing has nothing to empty.
#pragma once

#include <cstdint>

namespace toolkit {

class CTinyXMLDocument;

int32_t LoadT9CharMap(CTinyXMLDocument& document);
void ClearT9CharMap();

}  // namespace toolkit
