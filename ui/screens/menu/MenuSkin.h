// Small readers of the skin documents the main menu's modules share: a cursor that goes back
// where it was, the paths of a menu's parts and a walk over a selected element's children.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/toolkit/TinyXMLDocument.h"

namespace screens {

// Puts the document's cursor back when it goes.
class SkinCursor {
 public:
  explicit SkinCursor(toolkit::CTinyXMLDocument& doc) : m_doc(doc) { m_doc.PushCursor(); }
  ~SkinCursor() { m_doc.PopCursor(); }
  SkinCursor(const SkinCursor&) = delete;
  SkinCursor& operator=(const SkinCursor&) = delete;

 private:
  toolkit::CTinyXMLDocument& m_doc;
};

// "\\menu:name=MENU" and "\\menu:name=MENU\CHILD".
inline std::u16string MenuPath(std::u16string_view menu, std::u16string_view child = {}) {
  std::u16string path = u"\\\\menu:name=" + std::u16string(menu);
  if (!child.empty()) path += u"\\" + std::u16string(child);
  return path;
}

// The document that registered the menu, or null.
toolkit::CTinyXMLDocument* MenuDocument(std::u16string_view menu);

// Calls visit with the cursor on each tag child of the cursor's element, in order; the cursor
// is back on the element after each call. Stops early when visit answers false.
void ForEachChild(toolkit::CTinyXMLDocument& doc, std::u16string_view tag,
                  const std::function<bool(toolkit::CTinyXMLDocument&)>& visit);

}  // namespace screens
