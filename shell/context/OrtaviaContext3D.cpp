// The context's 3D frame: the building library initialised for the window before the buffers
// are made, and the whole-buffer render of the menus' background.
#include "engine/core/jContextLock.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "platform/fw/display/PresentTarget.h"
#include "shell/frame/CMainFrame.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"

namespace shell {

namespace {
// The library draws into a window, not the full screen, with this field of view.
constexpr int kSceneWindowed = 1;
constexpr float kSceneFieldOfViewDeg = 45.0f;
// EnsureInitialized's answers.
constexpr int kSceneInitFailed = 0;
constexpr int kSceneInitNew = 2;
}  // namespace

int OrtaviaContext::IsDrawReady() const {
  return firstDrawingDone.load() != 0 && drawingHold.load() == 0 ? 1 : 0;
}

namespace {
// Initialises the library for a width x height window; a new initialisation changes the
// screen's scale, a failed one leaves the map flat.
template <class Context>
void InitScene(Context& context, Scene3DLibrary& library, int32_t width, int32_t height) {
  const int result =
      library.EnsureInitialized(nullptr, width, height, kSceneWindowed, kSceneFieldOfViewDeg);
  if (result == kSceneInitNew) {
    context.UpdateScreenScale(width, height);
  } else if (result == kSceneInitFailed) {
    context.SetScene3DMode(false);
  }
}
}  // namespace

int OrtaviaContext::Draw3DFrame(DeviceContext dc, int32_t width, int32_t height) {
  if (scene3DView != 0 && CameraOn()) {
    Scene3DLibrary& library = Scene3DLibrary::Instance();
    if (library.IsLoaded()) {
      const int32_t screenWidth = Window() != nullptr ? Window()->ScreenWidth() : width;
      const int32_t screenHeight = Window() != nullptr ? Window()->ScreenHeight() : height;
      InitScene(*this, library, screenWidth, screenHeight);
    }
  }
  return jGPSContext::AllocBackBuffers(dc, width, height);
}

void OrtaviaContext::Reset3DView(int flag) {
  if (flag == 0) {
    // The start-up drawing may still be painting into the back buffer.
    jContextLock view(*this, &jContext::LockView);
    if (view.Held()) ClearBackBuffer();
    return;
  }
  CMainFrame* frame = OrtaviaDoc::MainFrame();
  if (scene3DView == 0 || !CameraOn() || Window() == nullptr ||
      !Scene3DLibrary::Instance().IsLoaded() || (frame != nullptr && frame->FullScreen())) {
    RenderFullBackBuffer();
    return;
  }
  Scene3DLibrary& library = Scene3DLibrary::Instance();
  // The menus show the whole screen's map behind them: render it over the whole screen, then
  // give the window and the library the view's size back. The plan view stands in while the
  // frame changes size, so the perspective is not rebuilt for the passing size.
  const jBox view = GetViewRect();
  const int mode = viewMode;
  auto switchFrame = [&](bool fullScreen) {
    if (frame == nullptr) return;
    SetViewMode(kViewPlan);
    frame->SetFullScreen(fullScreen, false);
    SetViewMode(mode);
  };
  switchFrame(true);
  InitScene(*this, library, Window()->ScreenWidth(), Window()->ScreenHeight());
  RenderFullBackBuffer();
  switchFrame(false);
  InitScene(*this, library, view.right - view.left + 1, view.bottom - view.top + 1);
}

}  // namespace shell
