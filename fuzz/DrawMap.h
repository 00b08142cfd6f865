// The drawing the map-drawing targets share: a map file of the scratch folder opened as the
// program folder's map and drawn as the render tool draws frames, flat at a street, a town and a
// region scale (by day and by night), then tilted with its buildings raised.
#pragma once

#include <string>

#include "engine/draw/scene3d/jScene3DSwitch.h"
#include "fuzz/FuzzInput.h"
#include "platform/files/Path.h"
#include "tools/render/FrameRenderer.h"

namespace fuzz {

// Where the seeds' maps lie (the demo city's centre), and small frames: the drawing, not the
// pixels, is what the input reaches.
inline constexpr double kMapLatitudeDeg = 55.75;
inline constexpr double kMapLongitudeDeg = 37.62;

// mapName: the map's file name in the scratch folder without ".dcm".
inline void DrawScratchMap(const std::string& mapName) {
  // No memory image of an earlier input's map is mapped for this one.
  const std::u16string image(mapName.begin(), mapName.end());
  RemoveScratchFile(image + u".mem.bin");
  struct View {
    double scale;
    bool night;
    bool tilted;
  };
  static constexpr View kViews[] = {{5000.0, false, false},
                                    {25000.0, true, false},
                                    {200000.0, false, false},
                                    {5000.0, false, true}};
  render::RenderOptions options;
  options.folder = platform::ToNativePath(ScratchFolder());
  options.map = mapName;
  options.latitudeDeg = kMapLatitudeDeg;
  options.longitudeDeg = kMapLongitudeDeg;
  options.width = 160;
  options.height = 120;
  std::string error;
  {
    render::FrameRenderer flat;
    if (!flat.Open(options, error)) return;
    for (const View& view : kViews) {
      if (view.tilted) continue;
      flat.SetView(kMapLatitudeDeg, kMapLongitudeDeg, view.scale, view.night);
      flat.Draw();
    }
  }
  options.tilt = kSceneCameraTilt;
  options.buildings = true;
  render::FrameRenderer tilted;
  if (!tilted.Open(options, error)) return;
  for (const View& view : kViews) {
    if (!view.tilted) continue;
    tilted.SetView(kMapLatitudeDeg, kMapLongitudeDeg, view.scale, view.night);
    tilted.Draw();
  }
}

}  // namespace fuzz
