// What the two route screens share: the selected row's node of a linked list, the delete
// question, and the edits made under LockMapData (the map draws the saved groups).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/jContextLock.h"
#include "engine/draw/jDrawContext.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"

namespace screens {

// The node at the selected item's index counted from first; null when nothing is selected or
// the index lies beyond the list.
template <class Node>
Node* NodeAtSelection(const toolkit::CVirtKeyboard& list, Node* first) {
  const toolkit::SearchItem item = list.GetSelectedItem();
  if (item.Key() == nullptr || item.Value() < 0) return nullptr;
  Node* node = first;
  for (int32_t i = 0; node != nullptr && i < item.Value(); ++i) node = node->next;
  return node;
}

// "Delete <name>?" asked with OK and Cancel; true on OK.
bool ConfirmDelete(std::u16string_view name);

// Runs edit under LockMapData when there is a context.
template <class Edit>
auto UnderMapDataLock(jDrawContext* context, Edit edit) {
  if (context == nullptr) return edit();
  jContextLock lock(*context, &jContext::LockMapData);
  return edit();
}

// A name of exactly "..." (an unnamed node) is offered for editing as empty text.
std::u16string EditableName(std::u16string_view name);

}  // namespace screens
