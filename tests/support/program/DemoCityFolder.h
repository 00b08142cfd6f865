// The program folder the tool tests run in: the demo city as the generator makes it by default
// ("democity.dcm", grid 10, seed 1) and, for drawing, a glyph font with the map's faces.
// Header-only: its callers link the generator, render and route tool libraries.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/files/File.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/render/FrameRenderer.h"
#include "tools/route/RouteTool.h"

namespace testsupport {

// Writes "democity.dcm" into folder; a failure carries the generator's reason.
inline ::testing::AssertionResult WriteDemoCityMap(const testsupport::TempFolder& folder) {
  std::string error;
  if (mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, folder.File(u"democity.dcm"), nullptr,
                            &error)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << error;
}

// The demo city and "system.oaf", the test font with the map's faces: what drawing needs.
inline ::testing::AssertionResult WriteDemoDrawingFolder(const testsupport::TempFolder& folder) {
  ::testing::AssertionResult map = WriteDemoCityMap(folder);
  if (!map) return map;
  if (platform::WriteFileAtomically(folder.File(u"system.oaf"), testsupport::MapTextFontBytes())) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "cannot write system.oaf";
}

// A view of the demo city from its centre.
inline render::RenderOptions DemoCityView(const testsupport::TempFolder& folder) {
  render::RenderOptions options;
  options.folder = folder.NativePath();
  options.map = "democity";
  options.latitudeDeg = mapgen::kCityLatitudeDeg;
  options.longitudeDeg = mapgen::kCityLongitudeDeg;
  return options;
}

// The render tool's window on the demo city: 240 x 320 at 1:25000.
inline render::RenderOptions DemoCityWindow(const testsupport::TempFolder& folder) {
  render::RenderOptions options = DemoCityView(folder);
  options.scale = 25000;
  options.width = 240;
  options.height = 320;
  options.window = true;
  return options;
}

// A drive in the demo city from a block north-east of the centre to some 500 m south-east of
// it, on other streets.
inline routetool::RouteOptions DemoCityRoute(const testsupport::TempFolder& folder) {
  routetool::RouteOptions options;
  options.folder = folder.NativePath();
  options.map = "democity";
  options.fromLatDeg = mapgen::kCityLatitudeDeg + 0.0003;
  options.fromLonDeg = mapgen::kCityLongitudeDeg + 0.0005;
  options.toLatDeg = mapgen::kCityLatitudeDeg - 0.004;
  options.toLonDeg = mapgen::kCityLongitudeDeg + 0.006;
  return options;
}

}  // namespace testsupport
