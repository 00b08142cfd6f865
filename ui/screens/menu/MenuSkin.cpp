/*
 * Finds a menu's skin document through the language manager and visits a selected element's
 * children, restoring the cursor after each child.
 */
#include "ui/screens/menu/MenuSkin.h"

#include "ui/toolkit/LangManager.h"

namespace screens {

toolkit::CTinyXMLDocument* MenuDocument(std::u16string_view menu) {
  return toolkit::CLangManager::Instance()->FindNode(u"menu", menu);
}

void ForEachChild(toolkit::CTinyXMLDocument& doc, std::u16string_view tag,
                  const std::function<bool(toolkit::CTinyXMLDocument&)>& visit) {
  int32_t count = 0;
  // A failed count visits nothing; a child that cannot be selected is skipped.
  if (doc.CountChildren(tag, &count) != 0) return;
  for (int32_t k = 0; k < count; ++k) {
    SkinCursor back(doc);
    if (doc.SelectNode(tag, k) != 0) continue;
    if (!visit(doc)) return;
  }
}

}  // namespace screens
