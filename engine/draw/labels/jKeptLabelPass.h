// The label pass kept from the frame before. A navigator draws the same view again and again (the
// panel, the clock, a blinking mark, a fix that does not move the car), and placing the labels is
// a large share of such a frame though nothing it is placed from changed. So each pass that
// places a queue of labels is kept: what it was placed from, compared to the bit, and the rows of
// pixels it changed. A later pass from exactly the same inputs over exactly the same pixels writes
// those rows back, leaves the canvas and the label list as the placing left them, and places
// nothing.
//
// What the placing reads, all of it in the key:
// - every waiting label's values (its place, text, face, size, angle, colour, look and rank, a
//   street name's stretches of road), noted by the functions that queue them (NoteInputs);
//   a label queued without its values noted makes the pass one that is not kept;
// - the boxes already placed when the pass begins (the panel's boxes, the scale bar, the
//   symbols drawn at once);
// - the view (its rectangle, extent, scale, turn and tilt), the palette, the text size setting,
//   the interface letters (GetCodePage) and faces, whether names are shown, the route outline
//   labels keep clear of;
// - the canvas: its size, its text and pen state, its clip mask, the surface's text colour and
//   every pixel under the pass (a label's halo blends with what lies beneath it).
// A pass whose labels draw on more than one canvas, a tilted view, a pass filling a street-name
// report and one under a text trace are placed as always and not kept.
//
// At most kKeptLabelPasses passes are kept (a view over several maps places one a map), the one
// used longest ago given up first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/labels/jLabelBoxes.h"

class jDrawContext;
struct GraphicsCanvas;

inline constexpr size_t kKeptLabelPasses = 3;

// The kept passes of one draw context's label list.
class jKeptLabelPasses {
 public:
  // Before a pass: true when it was drawn from a kept one (the queue is then dropped, nothing is
  // left to place); false when it is to be placed, and Record follows it.
  bool Replay(jDrawContext& context);
  // After a pass Replay left to place: keeps it when it may be kept.
  void Record(jDrawContext& context);
  // Forgets every kept pass; their memory serves the next ones (never more than
  // kKeptLabelPasses of them).
  void Clear() {
    for (Pass& pass : m_passes) {
      pass.key.clear();  // no pass's key is empty: it is never matched again
      pass.inputs.clear();
      pass.used = 0;
    }
  }

  // Passes drawn from kept ones since the list was made, and the passes kept now.
  uint64_t Replayed() const { return m_replayed; }
  size_t KeptCount() const { return m_passes.size(); }

 private:
  // Pixels copied over whole: left unset when made, kept when a smaller copy follows.
  struct Pixels {
    std::unique_ptr<uint16_t[]> data;
    size_t size = 0;
    size_t capacity = 0;
    // False when the memory cannot be had (the buffer then empty).
    bool Resize(size_t n);
  };
  struct Pass {
    std::string key;             // the view, the canvas, what stood placed before
    std::string inputs;          // the waiting labels' inputs
    Pixels before;               // the canvas's pixels under the pass, stride by height
    std::vector<int32_t> rows;   // the rows the pass changed
    Pixels after;                // those rows as it left them
    std::string canvasState;     // the canvas's text and pen state it left (a raw copy)
    std::vector<int32_t> pathX;  // and its path
    std::vector<int32_t> pathY;
    std::vector<uint8_t> pathKinds;
    uint32_t surfaceTextColour = 0;
    std::vector<jLabelList::Entry> placed;
    uint64_t nextSerial = 0;
    uint64_t used = 0;
  };

  std::vector<Pass> m_passes;
  // The pass being placed, when it may be kept: its key and the pixels under it.
  std::string m_key;
  Pixels m_pixels;
  GraphicsCanvas* m_canvas = nullptr;
  uint64_t m_clock = 0;
  uint64_t m_replayed = 0;
};
