// A renderer over a model database that reads the block scene's model file, for the renderer's
// in-process tests. Project does what the library's SetProjection export does: the viewport on
// the device first, then the view. The OEM text is reset when the scene ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Graphics/graphics.h"
#include "engine/draw/Relief3DExports.h"
#include "platform/ShellServices.h"
#include "relief3d/CModelDatabase.h"
#include "relief3d/CRenderer3D.h"
#include "tests/relief3d/BlockScene.h"
#include "tests/support/TempFolder.h"

namespace relief3dtest {

constexpr uint32_t kFrameWidth = 240;
constexpr uint32_t kFrameHeight = 320;
constexpr uint32_t kSkyColour = 0x3050A0;
// The block scene's view: centred south of the block, looking north.
constexpr double kViewScale = 500.0;
constexpr double kViewSouthDeg = 0.0007;  // how far south of the middle tile's centre
constexpr float kViewTiltDeg = 60.0f;

class RendererScene {
 public:
  RendererScene() : scene(MakeBlockScene(13.4, 52.5)) {
    std::string error;
    EXPECT_TRUE(dc3writer::WriteSceneFile(scene.spec, m_folder.File(u"city.DC3"), nullptr, &error))
        << error;
    m_mapName = m_folder.File(u"city.dcm");
    const char16_t* names[] = {m_mapName.c_str()};
    database.SetMapNames(1, names);
  }
  ~RendererScene() { platform::ResetShellServices(); }
  RendererScene(const RendererScene&) = delete;
  RendererScene& operator=(const RendererScene&) = delete;

  int Initialize(uint32_t width = kFrameWidth, uint32_t height = kFrameHeight) {
    Relief3DWindow window;
    window.clientWidth = width;
    window.clientHeight = height;
    return renderer.Initialize(&window, 1, 45.0f);
  }

  int Project(uint32_t width = kFrameWidth, uint32_t height = kFrameHeight,
              float headingDeg = 0.0f) {
    if (renderer.SetViewportSize(width, height) == 0) return 0;
    return renderer.View().SetProjection(scene.centreLongitude, scene.centreLatitude - kViewSouthDeg,
                                         kViewScale, 45.0f, 1.0f, width, height, headingDeg,
                                         kViewTiltDeg, 3.0f, 1);
  }

  // width × height pixels of a frame, or empty when the renderer gave 0.
  std::vector<uint16_t> Frame(uint32_t width = kFrameWidth, uint32_t height = kFrameHeight) {
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, 0);
    if (renderer.Get3DImage565(kSkyColour, 1.0, 0xC0C0C0, width * height * 2, pixels.data()) == 0) {
      pixels.clear();
    }
    return pixels;
  }

  // The folder outlives the database that reads from it, the database the renderer.
 private:
  testsupport::TempFolder m_folder;
  std::u16string m_mapName;

 public:
  BlockScene scene;
  relief3d::CModelDatabase database;
  relief3d::CRenderer3D renderer{&database};
};

// RGB565 rows of width pixels as a canvas (no copy) for the golden-image helper.
inline GraphicsCanvas FrameCanvas(std::vector<uint16_t>& pixels, uint32_t width, uint32_t height) {
  GraphicsCanvas c{};
  c.pixels = pixels.data();
  c.stride = static_cast<int32_t>(width);
  c.width = static_cast<int32_t>(width);
  c.height = static_cast<int32_t>(height);
  c.redMask = 0xF800;
  c.greenMask = 0x07E0;
  c.blueMask = 0x001F;
  return c;
}

}  // namespace relief3dtest
