// A damaged map drawn: the bytes opened as the program folder's map and drawn as the render
// tool draws a frame, at a street, a town and a region scale, by day and by night.
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/files/Path.h"
#include "tools/render/FrameRenderer.h"

namespace {

// Where the seeds' maps lie (the demo city's centre), and small frames: the drawing, not the
// pixels, is what the input reaches.
constexpr double kLatitudeDeg = 55.75;
constexpr double kLongitudeDeg = 37.62;
constexpr int32_t kWidthPx = 160;
constexpr int32_t kHeightPx = 120;

struct View {
  double scale;
  bool night;
};
constexpr View kViews[] = {{5000.0, false}, {25000.0, true}, {200000.0, false}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile(u"damaged.dcm", data, size);
  render::RenderOptions options;
  options.folder = platform::ToNativePath(fuzz::ScratchFolder());
  options.map = "damaged";
  options.latitudeDeg = kLatitudeDeg;
  options.longitudeDeg = kLongitudeDeg;
  options.width = kWidthPx;
  options.height = kHeightPx;
  render::FrameRenderer renderer;
  std::string error;
  if (!renderer.Open(options, error)) return 0;
  for (const View& view : kViews) {
    renderer.SetView(kLatitudeDeg, kLongitudeDeg, view.scale, view.night);
    renderer.Draw();
  }
  return 0;
}
