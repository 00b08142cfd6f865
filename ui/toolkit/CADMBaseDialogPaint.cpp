// CADMBaseDialog's paint pipeline: the paint message, PaintSkin by paint mode and the screen
// transitions. Transitions move the window's own pixels and copy the entering strips from the
// new picture, frame by frame; the step adapts to the time the first two frames took (kept in
// floating point, so a narrow rectangle still advances), and a frame that would not move a
// whole pixel sleeps instead of drawing.
#include <algorithm>

#include "engine/graphics/graphics.h"
#include "platform/Clock.h"
#include "platform/gdi/Blit.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {
namespace {

// Transition bits. PaintSkin reaches them only when the paint mode is neither a full paint nor a
// pressed-item paint.
constexpr int32_t kTransitionUp = 1;
constexpr int32_t kTransitionDown = 2;
constexpr int32_t kTransitionLeft = 4;   // the new screen enters from the right
constexpr int32_t kTransitionRight = 8;  // the new screen enters from the left
// A partial mode moves only the keyboard rectangle and is turned into the matching up or down
// slide.
constexpr int32_t kPartialUp = 16;
constexpr int32_t kPartialDown = 32;
// The first two horizontal frames step by the width over 100 in whole pixels. A width of 240 gives
// 2, and a width under 100 gives 0 until the measured step takes over.
constexpr double kInitialStepDivisor = 100;
// The vertical slide starts at speed 1 and gains 0.7 per frame until the first two frames have
// been timed.
constexpr double kStartSpeed = 1.0;
constexpr double kStartAcceleration = 0.7;

// Copies a w x h block of a canvas at (sx, sy) onto dc at (x, y).
void CopyFromCanvas(platform::gdi::Dc& dc, int32_t x, int32_t y, int32_t w, int32_t h,
                    GraphicsCanvas* canvas, int32_t sx, int32_t sy) {
  if (!IsCanvas(canvas) || w <= 0 || h <= 0) return;
  platform::gdi::Dc source(CanvasGetDC(canvas));
  platform::gdi::BitBlt(dc, x, y, w, h, platform::gdi::SourceOf(source), sx, sy);
}

void CopyCanvasBlock(GraphicsCanvas* target, int32_t x, int32_t y, int32_t w, int32_t h,
                     GraphicsCanvas* source, int32_t sx, int32_t sy) {
  if (!IsCanvas(target) || !IsCanvas(source) || w <= 0 || h <= 0) return;
  BlitSurfaceBlock(CanvasGetDC(target), x, y, w, h, CanvasGetDC(source), sx, sy);
}

uint32_t ElapsedSince(uint32_t startMs) {
  // Never less than 1 ms, so a frame is never timed as costing nothing. Unsigned subtraction keeps
  // the result right across a tick-count wrap.
  return std::max<uint32_t>(1, platform::TickCountMs() - startMs);
}

}  // namespace

void CADMBaseDialog::OnPaint(platform::gdi::Dc& dc) {
  // Without a mouse target, the subclass's PaintScreen draws the whole picture into the dialog
  // canvas, which is then copied out in one block.
  GraphicsCanvas* canvas = GetDialogCanvas(true);
  if (m_mouseTarget != nullptr) {
    PaintSkin(dc, m_mouseTarget);
  } else if (canvas != nullptr) {
    platform::gdi::Dc canvasDc(CanvasGetDC(canvas));
    PaintScreen(canvasDc, m_menuRect, canvas);
    CopyFromCanvas(dc, 0, 0, canvas->width, canvas->height, canvas, 0, 0);
  }
  // Each paint re-arms the redraw timer for as long as the initial-redraw flag is set.
  ArmRedrawTimer();
}

void CADMBaseDialog::PaintSkin(platform::gdi::Dc& dc, CSkinMenuTarget* menu) {
  GraphicsCanvas* canvas = UiState().dialogCanvas;
  if (menu == nullptr || canvas == nullptr) return;
  platform::gdi::Dc canvasDc(CanvasGetDC(canvas));
  int32_t mode = GetInputMode();
  // A pressed-item paint draws only the pressed items, straight onto the window, and then sets the
  // mode back to a full paint.
  if (mode == kPaintPressedItem) {
    menu->DrawItems(dc, m_menuRect, canvas, kFilterPressed);
    SetInputMode(kPaintFull);
    return;
  }
  if (mode == kPaintFull || mode == kPaintFullThenFocused) {
    menu->DrawBackground(canvasDc, m_menuRect, canvas);
    // The background alone, before the items, goes to the save canvas. TransitionVertical later
    // slides it out as the old screen.
    CopyCanvasBlock(GetSaveCanvas(), 0, 0, canvas->width, canvas->height, canvas, 0, 0);
    menu->DrawItems(canvasDc, m_menuRect, canvas, u"");
    CopyFromCanvas(dc, 0, 0, canvas->width, canvas->height, canvas, 0, 0);
    if (mode == kPaintFullThenFocused) {
      menu->DrawItems(dc, m_menuRect, canvas, kFilterPressed);
      SetInputMode(kPaintFull);
    }
    return;
  }
  // A transition covers the dialog rectangle, or the client rectangle when that one is empty,
  // clipped to the canvas.
  platform::gdi::Rect r = GetDialogRect();
  if (r.IsEmpty()) r = ClientRect();
  bool partial = false;
  if (mode & (kPartialUp | kPartialDown)) {
    r = GetKeyboardRect();
    mode = (mode & kPartialUp) ? kTransitionUp : kTransitionDown;
    partial = true;
  }
  r = platform::gdi::Intersect(r, platform::gdi::Rect{0, 0, canvas->width, canvas->height});
  if (!r.IsEmpty()) {
    if (mode & (kTransitionUp | kTransitionDown)) {
      TransitionVertical(dc, menu, r, (mode & kTransitionUp) != 0, partial);
    } else {
      TransitionHorizontal(dc, r, mode);
    }
  }
  // After any transition the next paint is a full one again.
  SetInputMode(kPaintFull);
}

void CADMBaseDialog::TransitionHorizontal(platform::gdi::Dc& dc, const platform::gdi::Rect& r,
                                          int32_t mode) {
  GraphicsCanvas* canvas = UiState().dialogCanvas;
  platform::gdi::Dc canvasDc(CanvasGetDC(canvas));
  // The new screen is drawn into the canvas first. The window still shows the old one, which
  // ScrollPixels moves.
  PaintScreen(canvasDc, m_menuRect, canvas);
  const int32_t width = r.Width();
  // A mode without a direction copies the new screen once.
  if (mode & (kTransitionLeft | kTransitionRight)) {
    const bool fromRight = (mode & kTransitionLeft) != 0;
    const uint32_t start = platform::TickCountMs();
    uint32_t frameMs = 1;
    double position = 1.0;
    double step = static_cast<double>(width / static_cast<int32_t>(kInitialStepDivisor));
    int32_t previous = 0;
    for (int frame = 0; position < width; ++frame) {
      const int32_t b = static_cast<int32_t>(position);
      // From frame 2 on, a step that would not move a whole pixel sleeps for one measured frame
      // time instead of redrawing. Frames 0 and 1 always draw so they can be timed.
      if (frame >= 2 && b == previous) {
        platform::SleepMs(frameMs);
      } else {
        const int32_t moved = b - previous;
        if (fromRight) {
          ScrollPixels(r, -moved, 0);
          // Entering from the right, the new picture's leftmost b columns fill the right edge.
          // Entering from the left, its rightmost b columns fill the left edge.
          CopyFromCanvas(dc, r.right - b, r.top, b, r.Height(), canvas, r.left, r.top);
        } else {
          ScrollPixels(r, moved, 0);
          CopyFromCanvas(dc, r.left, r.top, b, r.Height(), canvas, r.right - b, r.top);
        }
        ShowPixels(r);
        previous = b;
      }
      if (frame == 1) {
        frameMs = ElapsedSince(start);
        // The step becomes width pixels per second, so the slide takes about one second. A width
        // of 240 with 20 ms frames gives 4.8 pixels per frame.
        step = static_cast<double>(width) * frameMs / 1000.0;
      }
      position += step;
    }
  }
  // The loop ends before position reaches width, so this last full copy puts the new screen
  // exactly in place. A mode without a direction gets only this copy.
  CopyFromCanvas(dc, r.left, r.top, r.Width(), r.Height(), canvas, r.left, r.top);
  ShowPixels(r);
}

void CADMBaseDialog::TransitionVertical(platform::gdi::Dc& dc, CSkinMenuTarget* menu,
                                        const platform::gdi::Rect& r, bool up, bool partial) {
  GraphicsCanvas* canvas = UiState().dialogCanvas;
  GraphicsCanvas* save = GetSaveCanvas();
  GraphicsCanvas* compose = GetComposeCanvas();
  if (save == nullptr || compose == nullptr) return;
  platform::gdi::Dc canvasDc(CanvasGetDC(canvas));
  platform::gdi::Dc composeDc(CanvasGetDC(compose));
  // The new background goes into the dialog canvas. The partial upward slide also draws the items
  // onto a copy in the compose canvas and slides that picture. The full slides draw the
  // kFilterExtra items over each frame, and a partial downward slide shows the background alone
  // until the end.
  menu->DrawBackground(canvasDc, m_menuRect, canvas);
  if (partial && up) {
    CopyCanvasBlock(compose, 0, 0, canvas->width, canvas->height, canvas, 0, 0);
    menu->DrawItems(composeDc, m_menuRect, compose, u"");
  }
  GraphicsCanvas* picture = partial && up ? compose : canvas;
  const int32_t width = r.Width();
  const int32_t height = r.Height();
  const uint32_t start = platform::TickCountMs();
  uint32_t frameMs = 1;
  double speed = kStartSpeed;
  double acceleration = kStartAcceleration;
  double position = 1.0;
  int32_t previous = 0;
  for (int frame = 0; position < height; ++frame) {
    // Speed grows over the first half of the height and shrinks over the second. When it would
    // turn negative it is held at the truncated acceleration, or at 1 when the acceleration is
    // below 1.
    speed += position < height / 2 ? acceleration : -acceleration;
    if (speed < 0) speed = acceleration >= 1 ? static_cast<int32_t>(acceleration) : 1.0;
    const int32_t b = static_cast<int32_t>(position);
    if (frame >= 2 && b == previous) {
      platform::SleepMs(frameMs);
    } else {
      const int32_t moved = b - previous;
      if (partial) {
        ScrollPixels(r, 0, up ? -moved : moved);
        if (up) CopyFromCanvas(dc, r.left, r.bottom - b, width, b, picture, r.left, r.top);
        else CopyFromCanvas(dc, r.left, r.top, width, b, picture, r.left, r.bottom - b);
        ShowPixels(r);
      } else {
        if (up) {
          // The old screen, taken from the save canvas, moves up by b rows while the top b rows of
          // the new picture enter at the bottom. The downward slide mirrors this.
          CopyCanvasBlock(compose, r.left, r.top, width, height - b, save, r.left, r.top + b);
          CopyCanvasBlock(compose, r.left, r.bottom - b, width, b, picture, r.left, r.top);
        } else {
          CopyCanvasBlock(compose, r.left, r.top + b, width, height - b, save, r.left, r.top);
          CopyCanvasBlock(compose, r.left, r.top, width, b, picture, r.left, r.bottom - b);
        }
        menu->DrawItems(composeDc, m_menuRect, compose, kFilterExtra);
        CopyFromCanvas(dc, r.left, r.top, width, height, compose, r.left, r.top);
        ShowPixels(r);
      }
      previous = b;
    }
    if (frame == 1) {
      frameMs = ElapsedSince(start);
      // After two timed frames the acceleration becomes width × frameMs² / 1,000,000. A width of
      // 240 with 20 ms frames gives 0.096 pixels per frame per frame.
      acceleration = static_cast<double>(width) * frameMs * frameMs / 1000000.0;
    }
    // Only whole pixels of speed advance the position, so a speed below 1 leaves b unchanged and
    // that frame sleeps.
    position += static_cast<int32_t>(speed);
  }
  if (!partial) CopyCanvasBlock(compose, r.left, r.top, width, height, picture, r.left, r.top);
  // The save canvas takes the new background, so the next vertical slide starts from this screen.
  CopyCanvasBlock(save, 0, 0, canvas->width, canvas->height, canvas, 0, 0);
  if (partial) {
    // The partial slide ends by drawing every item into the canvas and copying only the menu
    // rectangle to the window.
    menu->DrawItems(canvasDc, m_menuRect, canvas, u"");
    CopyFromCanvas(dc, m_menuRect.left, m_menuRect.top, m_menuRect.Width(), m_menuRect.Height(),
                   canvas, m_menuRect.left, m_menuRect.top);
  } else {
    menu->DrawItems(composeDc, m_menuRect, compose, kFilterExtra);
    CopyFromCanvas(dc, r.left, r.top, width, height, compose, r.left, r.top);
  }
  ShowPixels(r);
}

}  // namespace toolkit
