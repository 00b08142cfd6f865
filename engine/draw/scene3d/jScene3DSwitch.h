// The switch between the flat and the tilted view, and the 3D-library mode switch that rebuilds
// the tilted view around it. Both work on the drawing context's own state (camera tilt, the
// rotation kept for the 3D scene), so they are written once here against
// the few operations they need and the drawing context calls them on itself:
//
//   int    LockView(int flag);                 1 takes the view lock, 0 leaves it
//   double CameraTilt() const;                 0 = flat view
//   void   SetCamera3D(double tilt);           0 switches the camera off
//   void   SuppressRedraw(bool on);            the view's redraw is held back while on
//   bool   RotationKeptFor3D() const;          the map rotation was kept aside for the 3D scene
//   double GetRotation() const;                the kept rotation, radians
//   bool   SetRotation(int32_t x, int32_t y, double radians);
//   jBox   GetViewRect() const;
//   void   SetScene3DView(bool on);            the 3D-view byte: the library's models wanted
//
// Switching keeps the scale: the one the driver chose or auto-zoom picked is the one the tilted
// view shows, and its camera shows the depth. (Doubling it on the way in put a following
// driver twice as far out, where the tilt hardly showed.)
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"

// The camera tilt of the tilted view as the switch sets it.
inline constexpr double kSceneCameraTilt = 0.2;

namespace scene3d {

// Flat view -> tilted view and back, under the view lock; nothing without the lock.
template <class View>
void ToggleScene3DScale(View& view) {
  if (view.LockView(1) == 0) return;
  view.SuppressRedraw(true);
  if (view.CameraTilt() != 0.0) {
    view.SetCamera3D(0.0);
    if (view.RotationKeptFor3D()) {
      // Back onto the flat view about the point the 3D scene turned about.
      jBox rect = view.GetViewRect();
      view.SetRotation((rect.left + rect.right + 1) / 2, rect.bottom + 1, view.GetRotation());
    }
  } else {
    view.SetCamera3D(kSceneCameraTilt);
  }
  view.SuppressRedraw(false);
  view.LockView(0);
}

// Stores the 3D-view byte. With the library loaded and the view tilted, the tilted view is
// left and entered again around the change, so the perspective is rebuilt for the new mode;
// switching off also releases the library's device.
template <class View>
void SetScene3DMode(View& view, Scene3DLibrary& library, bool on) {
  if (!library.IsLoaded() || view.CameraTilt() == 0.0) {
    view.SetScene3DView(on);
    return;
  }
  ToggleScene3DScale(view);
  view.SetScene3DView(on);
  if (!on) library.Uninitialize();
  ToggleScene3DScale(view);
}

}  // namespace scene3d
