/*
 * Keeps a per-thread chain of live traces: each constructor makes itself current and its
 * destructor puts back the outer one, so Record appends only to the innermost trace on the calling
 * thread.
 */
#include "platform/gdi/TextTrace.h"

#include <algorithm>

namespace platform::gdi {

namespace {

thread_local TextTrace* t_current = nullptr;

}  // namespace

TextTrace::TextTrace() : m_outer(t_current) { t_current = this; }

TextTrace::~TextTrace() { t_current = m_outer; }

std::u16string TextTrace::TextWithin(const Rect& box) const {
  std::vector<const TracedRun*> inside;
  for (const TracedRun& run : m_runs) {
    // A run is inside when its cell's centre is; e.g. cell left 10, width 21 gives x 20.
    const int32_t x = run.cell.left + run.cell.Width() / 2;
    const int32_t y = run.cell.top + run.cell.Height() / 2;
    if (box.Contains(x, y)) inside.push_back(&run);
  }
  std::stable_sort(inside.begin(), inside.end(), [](const TracedRun* a, const TracedRun* b) {
    return a->cell.left < b->cell.left;
  });
  std::u16string text;
  for (const TracedRun* run : inside) text += run->text;
  return text;
}

void TextTrace::Record(std::u16string_view text, const Rect& cell) {
  if (t_current != nullptr) t_current->m_runs.push_back({std::u16string(text), cell});
}

}  // namespace platform::gdi
