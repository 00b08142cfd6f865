// Painting with the GPS: the frame is painted under the view lock from start to end, so the
// guidance step (which moves and turns the view under the same lock) never lands in the middle
// of a frame. A turn the guidance step handed over is painted in steps when smooth rotation is
// on and the map turns with the course: each intermediate frame re-centred on the followed
// position, painted whole and shown, then the target rotation set.
#include "engine/graphics/graphics.h"
#include "engine/core/jContextLock.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/gps/jSmoothRotation.h"

void jGPSContext::PaintBackBuffer(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
  if (follow.load() != 0) follow.store(1);
  jScreenContext::PaintBackBuffer(dc, x, y, width, height);
}

void jGPSContext::PaintFurniture(DeviceContext dc) {
  jScreenContext::PaintFurniture(dc);
  if (orienter != 0 && dc != nullptr) DrawCompass(dc);
}

void jGPSContext::RotateAboutFollowed(double radians) {
  const jBox rect = GetViewRect();
  jPoint at{rect.left + (rect.right - rect.left + 1) / 2,
           rect.top + (rect.bottom - rect.top + 1) / 2};
  const jFollowedPosition followed = FollowedPosition();
  jPoint plane;
  if (gpsRunning.load() != 0 && (followed.latitude != 0.0 || followed.longitude != 0.0) &&
      GeoToScreen(followed.latitude, followed.longitude, plane)) {
    at = plane;
    if (CameraOn()) {
      int32_t sx = 0;
      int32_t sy = 0;
      if (MapToScreen3DInt(plane.x, plane.y, sx, sy) != 0) at = jPoint{sx, sy};
    }
  }
  SetRotation(at.x, at.y, radians);
}

void jGPSContext::Present(DeviceContext dc, const jBox& rect) {
  if (paintSuspended.load() != 0) return;
  jContextLock view(*this, &jContext::LockView);
  if (!view.Held()) return;

  if (pendingView.exchange(0) != 0) {
    const double target = pendingViewFirst;
    if (smoothRotation.load() != 0 && orienter != 0) {
      const jRotationSteps steps = SmoothRotationSteps(GetRotation(), target, LastRedrawMs());
      const jFollowedPosition followed = FollowedPosition();
      const bool haveFollowed =
          gpsRunning.load() != 0 && (followed.latitude != 0.0 || followed.longitude != 0.0);
      double rotation = GetRotation();
      for (int i = 0; i < steps.count; ++i) {
        if (haveFollowed) FollowPosition(followed.latitude, followed.longitude);
        rotation += steps.perFrameRad;
        RotateAboutFollowed(rotation);
        ClearBackBuffer();
        jScreenContext::Present(dc, rect);
        ShowFrame(dc, rect);
      }
    }
    RotateAboutFollowed(target);
    SetRedraw();
  }

  jScreenContext::Present(dc, rect);
  DrawDragRect(dc);
  ShowFrame(dc, rect);
}
