// Reading the menu screens' skin documents: the document that holds a menu, the path of a menu
// or of something inside it, the child elements under a path and an element's attributes. Each
// read puts the document's cursor back where it was, so callers never leave it inside a menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/skin/TinyXMLDocument.h"

class TiXmlElement;

namespace screens {

// Keeps a document's cursor for the scope and puts it back at the end.
class DocumentCursor {
 public:
  explicit DocumentCursor(toolkit::CTinyXMLDocument& document) : m_document(document) {
    m_document.PushCursor();
  }
  ~DocumentCursor() { m_document.PopCursor(); }
  DocumentCursor(const DocumentCursor&) = delete;
  DocumentCursor& operator=(const DocumentCursor&) = delete;

 private:
  toolkit::CTinyXMLDocument& m_document;
};

// The loaded document in which the menu of that name was registered; null when none was.
toolkit::CTinyXMLDocument* MenuDocument(std::u16string_view menu);
// "\\menu:name=MENU", followed by "\REST" when rest is not empty.
std::u16string MenuPath(std::u16string_view menu, std::u16string_view rest = {});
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
