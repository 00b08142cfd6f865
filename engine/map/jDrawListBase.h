// What a chart of a map set knows of its draw list: the chart owns it and deletes it, with the
// chart or when a new one is set. The drawing level derives its draw list (and through it the
// cell painter) from this, so the map layer needs nothing of the drawing.
#pragma once

class jDrawListBase {
 public:
  jDrawListBase() = default;
  virtual ~jDrawListBase() = default;
  jDrawListBase(const jDrawListBase&) = delete;
  jDrawListBase& operator=(const jDrawListBase&) = delete;
};
