// What a thread draws as text, for tests that must read the text a box shows rather than the
// state that should have put it there: while a TextTrace lives, every run TextOut draws and every
// line DrawText draws on its thread is added to it, with the run's cell in device pixels. Traces
// nest; the innermost records. Without a trace the drawing pays one thread-local read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace platform::gdi {

struct TracedRun {
  std::u16string text;  // as drawn: prefixes resolved, one line
  Rect cell;            // the run's advance by the font's height, before clipping
};

class TextTrace {
 public:
  TextTrace();
  ~TextTrace();
  TextTrace(const TextTrace&) = delete;
  TextTrace& operator=(const TextTrace&) = delete;

  const std::vector<TracedRun>& Runs() const { return m_runs; }
  // The runs whose cell's middle lies within box, left to right, joined.
  std::u16string TextWithin(const Rect& box) const;

  // Called by the text drawing.
  static void Record(std::u16string_view text, const Rect& cell);

 private:
  std::vector<TracedRun> m_runs;
  TextTrace* m_outer;
};

}  // namespace platform::gdi
