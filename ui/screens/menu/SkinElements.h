// Reading the menu screens' skin documents beside MenuSkin.h: the child elements under a path,
// an element's attributes and whether a path selects. Each read puts the document's cursor back
// where it was, so callers never leave it inside a menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/screens/menu/MenuSkin.h"
#include "ui/toolkit/TinyXMLDocument.h"

class TiXmlElement;

namespace screens {

// The tag children, in document order, of the element that path selects; empty when the path
// selects nothing.
std::vector<TiXmlElement*> ChildElements(toolkit::CTinyXMLDocument& document,
                                         std::u16string_view path, std::u16string_view tag);
// An attribute of element as the document reads it (a "name" comes back unescaped); empty when
// the element has none.
std::u16string ElementAttribute(toolkit::CTinyXMLDocument& document, TiXmlElement* element,
                                std::u16string_view name);
// The attribute of the element that path selects; empty when it selects nothing.
std::u16string PathAttribute(toolkit::CTinyXMLDocument& document, std::u16string_view path,
                             std::u16string_view name);
// True when path selects an element of the document.
bool Selects(toolkit::CTinyXMLDocument& document, std::u16string_view path);

}  // namespace screens
