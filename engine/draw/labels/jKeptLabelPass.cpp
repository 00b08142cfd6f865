/*
 * Keeps whole label passes and puts one back when the same pass comes again. Replay builds a key
 * from the view, the context, the placed entries and the canvas state, then looks for a kept pass
 * with that key, the same label inputs and identical canvas pixels. On a hit it writes back the
 * changed rows, restores the canvas state and the placed list, and returns true. On a miss it
 * snapshots the canvas, and a later Record stores the rows changed since then as a pass, replacing
 * the least recently used one when full.
 */
#include "engine/draw/labels/jKeptLabelPass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jErasableGlyphs.h"
#include "engine/draw/labels/jLabelInputs.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/route/jRouteOutline.h"
#include "engine/graphics/graphics.h"

namespace {

// Stops at kFaceNameChars when no terminator comes first, so the view never reads past the array;
// null gives an empty view.
std::u16string_view FaceNameOf(const char16_t* name) {
  if (name == nullptr) return {};
  size_t n = 0;
  while (n < static_cast<size_t>(kFaceNameChars) && name[n] != 0) ++n;
  return {name, n};
}

// The canvas's current path, which a text filled as a path replaces: its figures' points.
void AddPath(jLabelInputs& key, const GraphicsCanvas& c) {
  key.Add(c.pathCount).Add(c.figureStartX).Add(c.figureStartY).Add(c.figureStartIndex);
  // The count and figure start always enter the key; the point arrays enter only when the count is
  // positive and all three arrays are present.
  if (c.pathCount <= 0 || c.pathX == nullptr || c.pathY == nullptr || c.pathKinds == nullptr) {
    return;
  }
  const size_t n = static_cast<size_t>(c.pathCount);
  key.AddBytes(c.pathX, n * sizeof(int32_t)).AddBytes(c.pathY, n * sizeof(int32_t));
  key.AddBytes(c.pathKinds, n);
}

// The canvas's state that drawing text and symbols reads or leaves behind: its pixels' layout,
// the text state, the pen, the path and the clip.
void AddCanvasState(jLabelInputs& key, const GraphicsCanvas& c) {
  key.Add(c.pixels).Add(c.stride).Add(c.width).Add(c.height);
  key.Add(c.redShift).Add(c.greenShift).Add(c.blueShift);
  key.Add(c.redMask).Add(c.greenMask).Add(c.blueMask).Add(c.shade);
  key.Add(c.font).Add(c.face).Add(FaceNameOf(c.requestedFaceName));
  key.Add(c.glyphWidths).Add(c.glyphOffsets).Add(c.glyphXWords).Add(c.glyphYWords);
  key.Add(c.textSize).Add(c.widthPercent).Add(c.spacingPercent);
  key.Add(c.yScale).Add(c.xScale).Add(c.extraSpacing);
  key.Add(c.textAngle).Add(c.dirCos).Add(c.dirSin).Add(c.textAlign).Add(c.textColor);
  key.Add(c.underlineDrawing);
  key.Add(c.bold).Add(c.italic).Add(c.underline).Add(c.halo).Add(c.subscript).Add(c.superscript);
  key.Add(c.savedBold).Add(c.savedItalic).Add(c.savedUnderline).Add(c.savedHalo);
  key.Add(c.savedSubscript).Add(c.savedSuperscript);
  key.Add(c.color).Add(c.penWidth).Add(c.antiAlias);
  AddPath(key, c);
  key.Add(c.clipEnabled).Add(c.clipRowBytes).Add(c.clipWidth).Add(c.clipHeight);
  // The mask bytes enter the key only when clipping is on and a mask exists, so a changed mask of
  // equal size still changes the key.
  if (c.clipEnabled != 0 && c.clipMask != nullptr && c.clipRowBytes > 0 && c.clipHeight >= 0) {
    key.AddBytes(c.clipMask,
                 static_cast<size_t>(c.clipRowBytes) * (static_cast<size_t>(c.clipHeight) + 1));
  }
}

// Puts back the text and pen state a pass left (the fields AddCanvasState reads, not the
// pixels' layout nor the clip, which a pass does not change).
void RestoreCanvasState(GraphicsCanvas& c, const GraphicsCanvas& s) {
  c.shade = s.shade;
  c.font = s.font;
  c.face = s.face;
  std::memcpy(c.requestedFaceName, s.requestedFaceName, sizeof c.requestedFaceName);
  c.glyphWidths = s.glyphWidths;
  c.glyphOffsets = s.glyphOffsets;
  c.glyphXWords = s.glyphXWords;
  c.glyphYWords = s.glyphYWords;
  c.textSize = s.textSize;
  c.widthPercent = s.widthPercent;
  c.spacingPercent = s.spacingPercent;
  c.yScale = s.yScale;
  c.xScale = s.xScale;
  c.extraSpacing = s.extraSpacing;
  c.textAngle = s.textAngle;
  c.dirCos = s.dirCos;
  c.dirSin = s.dirSin;
  c.textAlign = s.textAlign;
  c.textColor = s.textColor;
  c.underlineDrawing = s.underlineDrawing;
  c.bold = s.bold;
  c.italic = s.italic;
  c.underline = s.underline;
  c.halo = s.halo;
  c.subscript = s.subscript;
  c.superscript = s.superscript;
  c.savedBold = s.savedBold;
  c.savedItalic = s.savedItalic;
  c.savedUnderline = s.savedUnderline;
  c.savedHalo = s.savedHalo;
  c.savedSubscript = s.savedSubscript;
  c.savedSuperscript = s.savedSuperscript;
  c.color = s.color;
  c.penWidth = s.penWidth;
  c.antiAlias = s.antiAlias;
}

// The pass's rows of pixels: stride pixels each, height of them.
size_t RowPixels(const GraphicsCanvas& c) { return static_cast<size_t>(c.stride); }
// Rows are compared and copied at stride, not width, so any pixels past the width take part too.
// With stride 512 and height 480, a snapshot holds 245760 pixels.
size_t CanvasPixels(const GraphicsCanvas& c) {
  return RowPixels(c) * static_cast<size_t>(c.height);
}

}  // namespace

bool jKeptLabelPasses::Pixels::Resize(size_t n) {
  // The buffer is reallocated only to grow, dropping the old contents; a smaller n reuses it. If
  // allocation fails, size and capacity fall to 0 and the result is false unless n was 0.
  if (n > capacity) {
    data.reset(new (std::nothrow) uint16_t[n]);
    capacity = data ? n : 0;
  }
  size = data ? n : 0;
  return size == n;
}

jKeptLabelPasses& jLabelList::KeptPasses() {
  if (!m_keptPasses) m_keptPasses = std::make_shared<jKeptLabelPasses>();
  return *m_keptPasses;
}

bool jKeptLabelPasses::Replay(jDrawContext& context) {
  // Clearing these first means that a Record after a hit, or after any early return, does nothing.
  m_key.clear();
  m_canvas = nullptr;
  jLabelList& list = context.labelList;
  // Nothing is replayed when the queue is empty, the list is unkept, a report is set, tracing is
  // on, the camera is on, or labels are held or pending. None of these cases takes a snapshot.
  if (list.m_queue.empty() || list.m_unkept || list.m_report != nullptr || TextTraceOn() ||
      context.CameraOn() || !list.m_held.empty() || !list.m_pending.empty()) {
    return false;
  }
  auto* dc = static_cast<DeviceContext>(const_cast<void*>(list.m_inputsDc));
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr || canvas->pixels == nullptr || canvas->stride <= 0 ||
      canvas->height <= 0 || canvas->pathCount < 0 || canvas->pathCount > canvas->pathCapacity) {
    return false;
  }

  // The waiting labels' inputs are compared where they are; the key holds the rest.
  jLabelInputs key;
  // The view, and what the placing reads of the context.
  key.Add(context.GetViewRect());
  const jGeoBox extent = context.GetViewExtent();
  key.Add(extent.north).Add(extent.west).Add(extent.south).Add(extent.east);
  key.Add(context.Scale()).Add(context.GetRotation()).Add(context.tilt);
  key.Add(context.horizonRow).Add(context.horizonFlag).Add(context.drawingRect);
  key.Add(context.IsNight()).Add(context.textScale).Add(context.textHoriz);
  key.Add(context.showScale).Add(context.workBuffer.IsOn()).Add(list.m_namesShown);
  key.Add(context.GetCodePage()).Add(GetAltUIFont()).Add(FaceNameOf(GetUIFontFace()));
  const jOutlineList outline = RouteOutline(context);
  // The route outline's points enter one by one, so a moved route matches no kept pass.
  key.Add(outline.count);
  for (int32_t i = 0; i < outline.count; ++i) key.Add(outline.points[i]);
  // What stands placed already (the panel's boxes, the scale bar, symbols drawn at once).
  key.Add(list.m_placed.size());
  for (const jLabelList::Entry& entry : list.m_placed) {
    key.Add(entry.box.baseStart).Add(entry.box.baseEnd);
    key.Add(entry.box.oppositeStart).Add(entry.box.oppositeEnd);
    key.Add(std::u16string_view(entry.text)).Add(entry.symbol).Add(entry.held).Add(entry.owner);
  }
  // The device context and canvas pointers are part of the key, so a new canvas never matches an
  // old pass.
  key.Add(dc).Add(canvas).Add(context.GetDCTextColor(dc));
  AddCanvasState(key, *canvas);

  const size_t rowPixels = RowPixels(*canvas);
  const size_t rowBytes = rowPixels * sizeof(uint16_t);
  for (Pass& pass : m_passes) {
    // Record keeps at most one pass per key and inputs, so this match is the only candidate and a
    // failed pixel comparison ends the search.
    if (pass.key != key.Bytes() || pass.inputs != list.m_inputs.Bytes()) continue;
    // Every pixel under it as it was: a halo blends with what lies beneath.
    bool same = true;
    for (int32_t y = 0; y < canvas->height && same; ++y) {
      const size_t at = static_cast<size_t>(y) * rowPixels;
      same = std::memcmp(canvas->pixels + at, pass.before.data.get() + at, rowBytes) == 0;
    }
    // The path the pass left, where the canvas has room for it.
    const size_t pathPoints = pass.pathKinds.size();
    // The kept path must also fit the canvas's current path capacity before it is copied back.
    same = same && pathPoints <= static_cast<size_t>(std::max(canvas->pathCapacity, 0));
    if (!same) break;
    // Only the rows the pass changed are written, since every other row already equals the before
    // image.
    for (size_t i = 0; i < pass.rows.size(); ++i) {
      std::memcpy(canvas->pixels + static_cast<size_t>(pass.rows[i]) * rowPixels,
                  pass.after.data.get() + i * rowPixels, rowBytes);
    }
    GraphicsCanvas state;
    // The stored bytes are a whole GraphicsCanvas. This copy feeds RestoreCanvasState and the path
    // fields only, not the pixel layout or the clip.
    std::memcpy(&state, pass.canvasState.data(), sizeof state);
    RestoreCanvasState(*canvas, state);
    if (pathPoints > 0) {
      std::memcpy(canvas->pathX, pass.pathX.data(), pathPoints * sizeof(int32_t));
      std::memcpy(canvas->pathY, pass.pathY.data(), pathPoints * sizeof(int32_t));
      std::memcpy(canvas->pathKinds, pass.pathKinds.data(), pathPoints);
    }
    canvas->pathCount = state.pathCount;
    canvas->figureStartX = state.figureStartX;
    canvas->figureStartY = state.figureStartY;
    canvas->figureStartIndex = state.figureStartIndex;
    context.SetDCTextColor(dc, pass.surfaceTextColour);
    list.m_placed = pass.placed;
    // Fresh serials keep the list's numbering increasing after a replay.
    for (jLabelList::Entry& entry : list.m_placed) entry.serial = list.m_nextSerial++;
    // The pass's result is already on the canvas, so the queue and prepared entries are dropped,
    // along with any erasable glyphs and name measures.
    list.m_queue.clear();
    list.m_prepare.clear();
    list.ErasableGlyphs().Clear();
    list.NameMeasures().reset();
    pass.used = ++m_clock;
    ++m_replayed;
    return true;
  }

  // A miss snapshots the whole canvas. If the buffer cannot be allocated, m_key stays empty and
  // Record keeps nothing.
  if (!m_pixels.Resize(CanvasPixels(*canvas))) return false;
  m_key = key.Bytes();
  m_canvas = canvas;
  for (int32_t y = 0; y < canvas->height; ++y) {
    const size_t at = static_cast<size_t>(y) * rowPixels;
    std::memcpy(m_pixels.data.get() + at, canvas->pixels + at, rowBytes);
  }
  return false;
}

void jKeptLabelPasses::Record(jDrawContext& context) {
  // Acts only after a Replay that missed and took a snapshot. m_canvas is cleared at once, so a
  // second Record does nothing.
  if (m_key.empty() || m_canvas == nullptr) return;
  GraphicsCanvas* canvas = m_canvas;
  m_canvas = nullptr;
  jLabelList& list = context.labelList;
  // A canvas made anew during the pass, or a path the canvas does not hold, is not kept.
  if (!IsCanvas(canvas) || context.GetCanvas(canvas->memoryDC) != canvas || canvas->pathCount < 0 ||
      canvas->pathCount > canvas->pathCapacity ||
      (canvas->pathCount > 0 &&
       (canvas->pathX == nullptr || canvas->pathY == nullptr || canvas->pathKinds == nullptr)) ||
      m_pixels.size != CanvasPixels(*canvas) || !list.m_held.empty() || !list.m_pending.empty()) {
    m_key.clear();
    return;
  }
  // oldest ends on the pass with the lowest used clock, which is replaced when the list is full.
  // It matters only when no pass with the same key and inputs is found.
  auto oldest = m_passes.end();
  Pass* pass = nullptr;
  for (auto it = m_passes.begin(); it != m_passes.end(); ++it) {
    if (it->key == m_key && it->inputs == list.m_inputs.Bytes()) {
      pass = &*it;  // the same inputs over other pixels: the newer drawing replaces it
      break;
    }
    if (oldest == m_passes.end() || it->used < oldest->used) oldest = it;
  }
  if (pass == nullptr) {
    if (m_passes.size() < kKeptLabelPasses) {
      pass = &m_passes.emplace_back();
    } else {
      pass = &*oldest;
    }
  }
  const size_t rowPixels = RowPixels(*canvas);
  const size_t rowBytes = rowPixels * sizeof(uint16_t);
  std::vector<int32_t> rows;
  // The rows that differ from the snapshot are the pass's footprint. Example: labels touching rows
  // 100 to 140 of a 480-row canvas keep 41 rows of stride pixels.
  for (int32_t y = 0; y < canvas->height; ++y) {
    const size_t at = static_cast<size_t>(y) * rowPixels;
    if (std::memcmp(canvas->pixels + at, m_pixels.data.get() + at, rowBytes) != 0) {
      rows.push_back(y);
    }
  }
  if (!pass->after.Resize(rows.size() * rowPixels)) {
    // Without room for the changed rows the pass is dropped whole, even a reused one, so no
    // half-written pass can match later.
    m_passes.erase(m_passes.begin() + (pass - m_passes.data()));
    m_key.clear();
    return;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    std::memcpy(pass->after.data.get() + i * rowPixels,
                canvas->pixels + static_cast<size_t>(rows[i]) * rowPixels, rowBytes);
  }
  pass->rows = std::move(rows);
  pass->key = std::move(m_key);
  m_key.clear();
  // The list forgets its inputs after the pass: the kept copy takes them, and the list the old
  // copy's memory.
  list.m_inputs.Swap(pass->inputs);
  // The snapshot becomes the pass's before image, and m_pixels takes the old before buffer for the
  // next snapshot.
  std::swap(pass->before, m_pixels);
  // The whole canvas struct is kept as bytes, but Replay reads back only the text, pen and path
  // fields from it.
  pass->canvasState.assign(reinterpret_cast<const char*>(canvas), sizeof *canvas);
  const size_t pathPoints = static_cast<size_t>(canvas->pathCount);
  pass->pathX.assign(canvas->pathX, canvas->pathX + pathPoints);
  pass->pathY.assign(canvas->pathY, canvas->pathY + pathPoints);
  pass->pathKinds.assign(canvas->pathKinds, canvas->pathKinds + pathPoints);
  pass->surfaceTextColour = context.GetDCTextColor(canvas->memoryDC);
  pass->placed = list.m_placed;
  // used comes from a clock bumped on every hit and every record, so the lowest value marks the
  // least recently used pass.
  pass->used = ++m_clock;
}
