// A renderer over a model database that reads the block scene's model file, for the renderer's
// in-process tests. Project does what the library's SetProjection export does: the viewport on
// the device first, then the view. The OEM text is reset when the scene ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/scene3d/Relief3DExports.h"
#include "platform/ShellServices.h"
#include "relief3d/models/CModelDatabase.h"
#include "relief3d/CRenderer3D.h"
#include "tests/relief3d/BlockScene.h"
#include "tests/support/program/TempFolder.h"

namespace relief3dtest {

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
    return renderer.View().SetProjection(scene.centreLongitude,
                                         scene.centreLatitude - kViewSouthDeg, kViewScale, 45.0f,
                                         1.0f, width, height, headingDeg, kViewTiltDeg, 3.0f, 1);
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

}  // namespace relief3dtest
