#pragma once

// What the skin checks read from a skin's XML the same way: names compared as the interface
// compares them (upper case), and an element's attribute as text ("" when it or the element is
// missing).

#include <tinyxml.h>

#include <string>

#include "platform/Text.h"

namespace skinpack {

inline std::string Upper(const std::string& utf8) {
  return platform::Utf16ToUtf8(platform::ToUpper(platform::Utf8ToUtf16(utf8)));
}

inline std::string Attr(const TiXmlElement* e, const char* name) {
  const char* value = e != nullptr ? e->Attribute(name) : nullptr;
  return value != nullptr ? value : "";
}

}  // namespace skinpack
