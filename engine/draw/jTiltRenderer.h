// The renderer object of the tilted view: what the drawing context holds to lay the perspective
// module's picture over a frame. It is made once with the context, bound to the program's camera,
// and deleted through its virtual destructor. The context may hold none (no memory, or no
// renderer built yet): every perspective pass then skips it.
#pragma once

struct GraphicsCanvas;

class jPerspectiveRenderer {
 public:
  virtual ~jPerspectiveRenderer() = default;
  // Prepares a frame; 0 when there is nothing to render.
  virtual int Begin() = 0;
  // Renders the prepared frame into the canvas; 0 when nothing was drawn.
  virtual int RenderInto(GraphicsCanvas* canvas) = 0;
};
