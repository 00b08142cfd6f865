/*
 * Helpers that read the menu skin documents. MenuDocument finds the document that holds a menu
 * through the language manager, MenuPath builds the selection path, and the readers select a node
 * and read its children or attributes. Each reader opens a DocumentCursor first, which pushes the
 * cursor on entry and pops it on return, after the value has been read.
 */
#include "ui/screens/menu/SkinElements.h"

#include <tinyxml.h>

#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace screens {

toolkit::CTinyXMLDocument* MenuDocument(std::u16string_view menu) {
  return toolkit::CLangManager::Instance()->FindNode(u"menu", menu);
}

std::u16string MenuPath(std::u16string_view menu, std::u16string_view rest) {
  // Example: menu "main" with rest "list" gives \\menu:name=main\list. An empty rest adds no
  // trailing backslash.
  std::u16string path = u"\\\\menu:name=";
  path += menu;
  if (!rest.empty()) {
    path += u'\\';
    path += rest;
  }
  return path;
}

std::vector<TiXmlElement*> ChildElements(toolkit::CTinyXMLDocument& document,
                                         std::u16string_view path, std::u16string_view tag) {
  std::vector<TiXmlElement*> children;
  DocumentCursor keep(document);
  // The selection must both succeed and leave a non-null node. A successful selection with no node
  // yields an empty vector.
  if (document.SelectNode(path, 0) == toolkit::S_OK && document.GetNode() != nullptr) {
    toolkit::CTinyXMLDocument::FindChildren(document.GetNode(), tag, &children);
  }
  return children;
}

std::u16string ElementAttribute(toolkit::CTinyXMLDocument& document, TiXmlElement* element,
                                std::u16string_view name) {
  if (element == nullptr) return {};
  DocumentCursor keep(document);
  document.SetCursor(element);
  return document.GetAttribute(name);
}

std::u16string PathAttribute(toolkit::CTinyXMLDocument& document, std::u16string_view path,
                             std::u16string_view name) {
  DocumentCursor keep(document);
  if (document.SelectNode(path, 0) != toolkit::S_OK || document.GetNode() == nullptr) return {};
  return document.GetAttribute(name);
}

bool Selects(toolkit::CTinyXMLDocument& document, std::u16string_view path) {
  DocumentCursor keep(document);
  return document.SelectNode(path, 0) == toolkit::S_OK && document.GetNode() != nullptr;
}

}  // namespace screens
