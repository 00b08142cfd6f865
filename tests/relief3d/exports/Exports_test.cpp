// libRelief3D.so as the navigator uses it: loaded and bound through Scene3DLibrary, with a
// second handle on the same loaded copy to call the exports the binding guards or never binds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/draw/scene3d/Relief3DExports.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "platform/DynamicLibrary.h"
#include "platform/files/Path.h"
#include "tests/relief3d/BlockScene.h"
#include "tests/relief3d/FrameCanvas.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/program/TempFolder.h"

namespace relief3dtest {
namespace {

// Caller units are 1e-5 degree, so 1 degree is 100000 units.
constexpr double kCallerUnitsPerDegree = 100000.0;
constexpr float kFieldOfView = 45.0f;
// Fill byte for buffers that a refused call must leave untouched; any other byte afterwards means
// something was written.
constexpr uint8_t kUntouched = 0xAB;
constexpr uint32_t kFadeColour = 0xC0C0C0;

// RELIEF3D_LIBRARY holds the library's native path. It is turned into the UTF-16 form that both
// DynamicLibrary and Scene3DLibrary take.
std::u16string LibraryPath() { return platform::FromNativePath(RELIEF3D_LIBRARY); }

// Every export, straight from the loaded library.
struct Exports {
  // Looks each export up by name in the open library. All() treats a lookup that yields nothing as
  // a missing export.
  explicit Exports(const platform::DynamicLibrary& l)
      : initialize(l.Function<Relief3DInitializeFn>("Initialize")),
        uninitialize(l.Function<Relief3DUninitializeFn>("Uninitialize")),
        getViewPortSize(l.Function<Relief3DGetViewPortSizeFn>("GetViewPortSize")),
        get3DImage565(l.Function<Relief3DGet3DImage565Fn>("Get3DImage565")),
        powerResume(l.Function<Relief3DPowerResumeFn>("PowerResume")),
        setMapNames(l.Function<Relief3DSetMapNamesFn>("SetMapNames")),
        setProjection(l.Function<Relief3DSetProjectionFn>("SetProjection")),
        setRotation(l.Function<Relief3DSetRotationFn>("SetRotation")),
        getClipGeoArea(l.Function<Relief3DGetClipGeoAreaFn>("GetClipGeoArea")),
        setClipUnits(l.Function<Relief3DSetClipUnitsFn>("SetClipUnits")),
        getClipHeight(l.Function<Relief3DGetClipHeightFn>("GetClipHeight")),
        transUnits(l.Function<Relief3DTransUnitsFn>("TransUnits")),
        transUnit(l.Function<Relief3DTransUnitFn>("TransUnit")),
        trans3DUnit(l.Function<Relief3DTrans3DUnitFn>("Trans3DUnit")),
        transInverseUnit(l.Function<Relief3DTransInverseUnitFn>("TransInverseUnit")),
        unitToGeo(l.Function<Relief3DUnitToGeoFn>("UnitToGeo")),
        scalarViewLight(l.Function<Relief3DScalarViewLightFn>("ScalarViewLight")) {}

  // True only when all seventeen lookups found their export.
  bool All() const {
    return initialize && uninitialize && getViewPortSize && get3DImage565 && powerResume &&
           setMapNames && setProjection && setRotation && getClipGeoArea && setClipUnits &&
           getClipHeight && transUnits && transUnit && trans3DUnit && transInverseUnit &&
           unitToGeo && scalarViewLight;
  }

  Relief3DInitializeFn initialize;
  Relief3DUninitializeFn uninitialize;
  Relief3DGetViewPortSizeFn getViewPortSize;
  Relief3DGet3DImage565Fn get3DImage565;
  Relief3DPowerResumeFn powerResume;
  Relief3DSetMapNamesFn setMapNames;
  Relief3DSetProjectionFn setProjection;
  Relief3DSetRotationFn setRotation;
  Relief3DGetClipGeoAreaFn getClipGeoArea;
  Relief3DSetClipUnitsFn setClipUnits;
  Relief3DGetClipHeightFn getClipHeight;
  Relief3DTransUnitsFn transUnits;
  Relief3DTransUnitFn transUnit;
  Relief3DTrans3DUnitFn trans3DUnit;
  Relief3DTransInverseUnitFn transInverseUnit;
  Relief3DUnitToGeoFn unitToGeo;
  Relief3DScalarViewLightFn scalarViewLight;
};

class LibraryTest : public ::testing::Test {
 protected:
  // Both handles open the same loaded copy, so state left by an earlier test would still be there.
  // uninitialize and setRotation(1) reset it, then the block scene is written into the temporary
  // folder.
  void SetUp() override {
    ASSERT_TRUE(m_raw.IsOpen()) << m_raw.LastError();
    ASSERT_TRUE(raw.All());
    // The library outlives a test while any handle holds it: start from the loaded state.
    raw.uninitialize();
    raw.setRotation(1);
    std::string error;
    ASSERT_TRUE(dc3writer::WriteSceneFile(scene.spec, m_folder.File(u"city.DC3"), nullptr, &error))
        << error;
    m_mapName = m_folder.File(u"city.dcm");
  }
  // Undoes what a test may have set, in this order: the device, then the map names, then the open
  // model file.
  void TearDown() override {
    raw.uninitialize();
    raw.setMapNames(0, nullptr);
    raw.powerResume();  // the model file is closed before its folder goes
  }

  // One frame's calls in the navigator's order up to the projection; 1 when it was set.
  int Project(float tiltDeg = kViewTiltDeg, double scale = kViewScale) {
    // The camera sits kViewSouthDeg south of the scene's centre. The viewport is the frame size,
    // so Frame can later ask for exactly kFrameWidth by kFrameHeight pixels.
    return library.SetProjection(scene.centreLongitude, scene.centreLatitude - kViewSouthDeg, scale,
                                 kFieldOfView, 1.0f, kFrameWidth, kFrameHeight, 0.0f, tiltDeg,
                                 3.0f, 1);
  }

  // The rest of the frame: the clip in caller units (x = east, y = south, 1e-5 degrees), the
  // map names, the viewport and the image. Empty when a call failed.
  std::vector<uint16_t> Frame(uint32_t fadeColour = kFadeColour) {
    // Converts the clip area from degrees to caller units. Because y grows southward it is
    // negated, which swaps the ends. For example y1 = 52.4 and y2 = 52.6 give a low y of
    // -5,260,000 and a high y of -5,240,000. The image buffer is then sized at two bytes per
    // pixel.
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    if (library.GetClipGeoArea(&x1, &y1, &x2, &y2) == 0) return {};
    const double low[2] = {x1 * kCallerUnitsPerDegree, -y2 * kCallerUnitsPerDegree};
    const double high[2] = {x2 * kCallerUnitsPerDegree, -y1 * kCallerUnitsPerDegree};
    library.SetClipUnits(low, high);
    const char16_t* names[] = {m_mapName.c_str()};
    library.SetMapNames(1, names);
    uint32_t width = 0;
    uint32_t height = 0;
    if (library.GetViewPortSize(&width, &height) == 0) return {};
    std::vector<uint16_t> pixels(size_t{width} * height);
    if (library.Get3DImage565(kSkyColour, 1.0, fadeColour, width * height * 2, pixels.data()) ==
        0) {
      return {};
    }
    return pixels;
  }

  // Initialised for the frame size, the map names given and the projection set.
  void Ready() {
    // Map names are given before the device exists; the test expects EnsureInitialized to return 2
    // for this first setup.
    const char16_t* names[] = {m_mapName.c_str()};
    library.SetMapNames(1, names);
    ASSERT_EQ(library.EnsureInitialized(nullptr, kFrameWidth, kFrameHeight, 1, kFieldOfView), 2);
    ASSERT_EQ(Project(), 1);
  }

  ::testing::AssertionResult Golden(std::vector<uint16_t>& frame, const char* name) {
    // Wraps the 565 pixels as a canvas and matches them against the named image in
    // RELIEF3D_EXPORTS_GOLDEN_DIR.
    GraphicsCanvas c = FrameCanvas(frame, kFrameWidth, kFrameHeight);
    const std::string path = std::string(RELIEF3D_EXPORTS_GOLDEN_DIR).append(name);
    return testsupport::MatchesGolden(&c, platform::FromNativePath(path));
  }

 private:
  // Declared before raw, so the library is open when raw's constructor looks up the exports.
  platform::DynamicLibrary m_raw{LibraryPath()};
  testsupport::TempFolder m_folder;
  std::u16string m_mapName;

 protected:
  // Initialised after m_raw because member order follows declaration, not the access sections.
  Exports raw{m_raw};
  BlockScene scene = MakeBlockScene(13.4, 52.5);
  // A binding that loads the same path, giving a second handle on the one loaded copy.
  Scene3DLibrary library{LibraryPath()};
};

TEST_F(LibraryTest, BindsAllSixteenAndSetRotationResolves) {
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_FALSE(library.IsInitialized());
  EXPECT_NE(raw.setRotation, nullptr);
}

// A zero width is refused. The binding then unloads the library, so IsLoaded turns false, even
// though the raw handle keeps the copy in memory.
TEST_F(LibraryTest, EnsureInitializedMakesTheWindowsViewport) {
  ASSERT_EQ(library.EnsureInitialized(nullptr, kFrameWidth, kFrameHeight, 1, kFieldOfView), 2);
  uint32_t width = 0;
  uint32_t height = 0;
  ASSERT_EQ(raw.getViewPortSize(&width, &height), 1);
  EXPECT_EQ(width, kFrameWidth);
  EXPECT_EQ(height, kFrameHeight);
  // A size the device cannot take fails, and the binding lets the library go.
  EXPECT_EQ(library.EnsureInitialized(nullptr, 0, kFrameHeight, 1, kFieldOfView), 0);
  EXPECT_FALSE(library.IsLoaded());
}

// Without a device, the size call fails and leaves both outputs as they were. A null output is
// refused even with a device.
TEST_F(LibraryTest, ViewportSizeNeedsADevice) {
  uint32_t width = 7;
  uint32_t height = 9;
  EXPECT_EQ(raw.getViewPortSize(&width, &height), 0);
  Relief3DWindow window{kFrameWidth, kFrameHeight};
  ASSERT_EQ(raw.initialize(&window, 1, kFieldOfView), 1);
  EXPECT_EQ(raw.getViewPortSize(nullptr, &height), 0);
  raw.uninitialize();
  EXPECT_EQ(raw.getViewPortSize(&width, &height), 0);
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(height, 9u);
}

// Records the corner's screen position and the clip corners before any refused call. Exact
// equality afterwards shows that no part of the view changed.
TEST_F(LibraryTest, ProjectionGuardLeavesTheViewAsItWas) {
  Ready();
  ASSERT_FALSE(Frame().empty());
  const double point[2] = {scene.cornerLongitude * kCallerUnitsPerDegree,
                           -scene.cornerLatitude * kCallerUnitsPerDegree};
  double before[2] = {};
  ASSERT_EQ(raw.transUnit(point, before), 1);
  double corners[4] = {};
  raw.getClipGeoArea(&corners[0], &corners[1], &corners[2], &corners[3]);

  struct Case {
    const char* what;
    float tilt;
    double scale;
  };
  // Three projections are refused: a tilt of 0, a tilt of 1.1920929e-06, and a scale of 1e6. Each
  // also asks for a 200 by 300 viewport, so a call that got through would change the size checked
  // below.
  const Case cases[] = {{"tilt 0", 0.0f, kViewScale},
                        {"tilt at the limit", 1.1920929e-06f, kViewScale},
                        {"scale 1e6", kViewTiltDeg, 1000000.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A narrower viewport would show if the guard let the call through.
    EXPECT_EQ(raw.setProjection(scene.centreLongitude + 0.001, scene.centreLatitude, c.scale,
                                kFieldOfView, 1.0f, 200, 300, 30.0f, c.tilt, 3.0f, 1),
              0);
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_EQ(raw.getViewPortSize(&width, &height), 1);
    EXPECT_EQ(width, kFrameWidth);
    EXPECT_EQ(height, kFrameHeight);
    double after[2] = {};
    raw.transUnit(point, after);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    double again[4] = {};
    raw.getClipGeoArea(&again[0], &again[1], &again[2], &again[3]);
    EXPECT_TRUE(std::equal(std::begin(again), std::end(again), std::begin(corners)));
  }
  // A viewport the device refuses fails the projection too.
  EXPECT_EQ(raw.setProjection(scene.centreLongitude, scene.centreLatitude, kViewScale,
                              kFieldOfView, 1.0f, kFrameWidth + 1, kFrameHeight, 0.0f,
                              kViewTiltDeg, 3.0f, 1),
            0);
}

// One byte short of width*height*2 is refused, and not even part of the image is written. A null
// buffer is refused too. The exact size succeeds.
TEST_F(LibraryTest, ImageNeedsAWholeBuffer) {
  Ready();
  ASSERT_FALSE(Frame().empty());
  const uint32_t bytes = kFrameWidth * 2 * kFrameHeight;
  std::vector<uint8_t> buffer(bytes, kUntouched);
  EXPECT_EQ(library.Get3DImage565(kSkyColour, 1.0, kFadeColour, bytes - 1, buffer.data()), 0);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == kUntouched; }));
  EXPECT_EQ(raw.get3DImage565(kSkyColour, 1.0, kFadeColour, bytes, nullptr), 0);
  EXPECT_EQ(library.Get3DImage565(kSkyColour, 1.0, kFadeColour, bytes, buffer.data()), 1);
}

// A second initialize fails and also drops the device made by the first, so the viewport size then
// fails. A null window is refused, after which a fresh initialize succeeds.
TEST_F(LibraryTest, SecondInitializeFailsAndLeavesNoDevice) {
  Relief3DWindow window{kFrameWidth, kFrameHeight};
  ASSERT_EQ(raw.initialize(&window, 1, kFieldOfView), 1);
  EXPECT_EQ(raw.initialize(&window, 1, kFieldOfView), 0);
  uint32_t width = 0;
  uint32_t height = 0;
  EXPECT_EQ(raw.getViewPortSize(&width, &height), 0);
  EXPECT_EQ(raw.initialize(nullptr, 1, kFieldOfView), 0);
  EXPECT_EQ(raw.initialize(&window, 1, kFieldOfView), 1);
}

// Every export is called with no device. The size and image calls fail without writing, and the
// projection is refused. The others must not crash, and getClipHeight must stay finite.
TEST_F(LibraryTest, EveryExportBeforeInitializeIsHarmless) {
  const double p[2] = {1.0, 2.0};
  const double q[2] = {3.0, 5.0};
  double out[4] = {7.0, 7.0, 7.0, 7.0};
  uint32_t width = 7;
  uint32_t height = 7;
  std::vector<uint8_t> buffer(64, kUntouched);
  EXPECT_EQ(raw.getViewPortSize(&width, &height), 0);
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(raw.get3DImage565(0, 1.0, 0, static_cast<uint32_t>(buffer.size()), buffer.data()), 0);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == kUntouched; }));
  EXPECT_EQ(raw.setProjection(13.4, 52.5, 500.0, kFieldOfView, 1.0f, kFrameWidth, kFrameHeight,
                              0.0f, 60.0f, 3.0f, 1),
            0);
  raw.setRotation(0);
  raw.getClipGeoArea(&out[0], &out[1], &out[2], &out[3]);
  raw.setClipUnits(p, q);
  EXPECT_TRUE(std::isfinite(raw.getClipHeight()));
  const double twoPoints[4] = {1.0, 2.0, 3.0, 5.0};
  raw.transUnits(2, twoPoints, out);
  raw.transUnit(p, out);
  raw.trans3DUnit(p, 10.0, out);
  raw.transInverseUnit(p, out);
  double lon = 7.0;
  double lat = 7.0;
  raw.unitToGeo(p, &lon, &lat);
  // unitToGeo writes its outputs even with no device.
  EXPECT_NE(lon, 7.0);  // written in every case
  double viewScalar = 0.0;
  double lightScalar = 0.0;
  raw.scalarViewLight(p, q, &viewScalar, &lightScalar);
  raw.powerResume();
  const char16_t* names[] = {u"nowhere.dcm", nullptr};
  raw.setMapNames(2, names);
  raw.setMapNames(-1, nullptr);
  // Uninitialize with no device still reports 1.
  EXPECT_EQ(raw.uninitialize(), 1);
  // Null pointers are refused, not followed.
  EXPECT_EQ(raw.getViewPortSize(nullptr, nullptr), 0);
  EXPECT_EQ(raw.getClipGeoArea(nullptr, &out[1], &out[2], &out[3]), 0);
  EXPECT_EQ(raw.setClipUnits(nullptr, q), 0);
  EXPECT_EQ(raw.transUnits(3, nullptr, out), 0);
  EXPECT_EQ(raw.transUnit(p, nullptr), 0);
  EXPECT_EQ(raw.trans3DUnit(nullptr, 1.0, out), 0);
  EXPECT_EQ(raw.transInverseUnit(p, nullptr), 0);
  EXPECT_EQ(raw.unitToGeo(p, nullptr, &lat), 0);
  // scalarViewLight returns a double, so refusing a null output yields 0.0.
  EXPECT_EQ(raw.scalarViewLight(p, q, nullptr, &lightScalar), 0.0);
}

// Besides matching the golden image, this traces a known point through TransUnit and checks where
// it lands in the frame.
TEST_F(LibraryTest, GoldenFrameOfABlockAndItsBaseCorner) {
  Ready();
  std::vector<uint16_t> frame = Frame();
  ASSERT_EQ(frame.size(), size_t{kFrameWidth} * kFrameHeight);
  EXPECT_TRUE(Golden(frame, "block_frame.png"));

  // The block's south-west base corner, through the caller's units, lands on the block's edge:
  // within a pixel of it lie both the sky and the block.
  const double corner[2] = {scene.cornerLongitude * kCallerUnitsPerDegree,
                            -scene.cornerLatitude * kCallerUnitsPerDegree};
  double screen[2] = {};
  // The screen position is rounded to a pixel. It must lie at least one pixel inside the frame so
  // that its 3 by 3 neighbourhood can be read.
  ASSERT_EQ(library.TransUnit(corner, screen), 1);
  const int cx = static_cast<int>(std::lround(screen[0]));
  const int cy = static_cast<int>(std::lround(screen[1]));
  ASSERT_TRUE(cx >= 1 && cy >= 1 && cx + 1 < static_cast<int>(kFrameWidth) &&
              cy + 1 < static_cast<int>(kFrameHeight))
      << cx << "," << cy;
  // The top-left pixel is taken as the sky colour. A neighbourhood holding both sky and non-sky
  // pixels puts the corner on the block's edge.
  const uint16_t sky = frame[0];
  int skyPixels = 0;
  int blockPixels = 0;
  for (int y = cy - 1; y <= cy + 1; ++y) {
    for (int x = cx - 1; x <= cx + 1; ++x) {
      (frame[static_cast<size_t>(y) * kFrameWidth + x] == sky ? skyPixels : blockPixels) += 1;
    }
  }
  EXPECT_GT(skyPixels, 0) << cx << "," << cy;
  EXPECT_GT(blockPixels, 0) << cx << "," << cy;
  // Up and to the right of the corner is the block's wall; down and to the left, the sky.
  EXPECT_NE(frame[static_cast<size_t>(cy - 3) * kFrameWidth + cx + 3], sky);
  EXPECT_EQ(frame[static_cast<size_t>(cy + 3) * kFrameWidth + cx - 3], sky);
}

// Dropping the device and rebuilding it, then projecting and drawing again, must reproduce the
// first frame pixel for pixel. The same holds after PowerResume.
TEST_F(LibraryTest, UninitializeThenInitializeDrawsTheSameFrame) {
  Ready();
  const std::vector<uint16_t> first = Frame();
  ASSERT_FALSE(first.empty());
  library.Uninitialize();
  uint32_t width = 0;
  uint32_t height = 0;
  EXPECT_EQ(raw.getViewPortSize(&width, &height), 0);
  // With the device gone the image call fails before its null buffer matters.
  EXPECT_EQ(library.Get3DImage565(0, 1.0, 0, 1, nullptr), 0);
  ASSERT_EQ(library.EnsureInitialized(nullptr, kFrameWidth, kFrameHeight, 1, kFieldOfView), 2);
  ASSERT_EQ(Project(), 1);
  EXPECT_EQ(Frame(), first);
  // After a resume the model file is opened again.
  library.PowerResume();
  ASSERT_EQ(Project(), 1);
  EXPECT_EQ(Frame(), first);
}

// Models far off fade to the ground colour the caller passes (0x00RRGGBB), but only when the
// ground's far edge is on the screen and the ground there lies beyond 500 m. Drawn once with a
// reddish and once with the byte-swapped, bluish ground: where the frames differ the block took
// each ground's own hue.
TEST_F(LibraryTest, FarModelsFadeToTheGroundColourInItsOwnChannelOrder) {
  // Two ground colours with their red and blue bytes swapped. In a fading frame, pixels taking the
  // ground's hue differ between the two draws.
  constexpr uint32_t kReddish = 0xC04020;
  constexpr uint32_t kBluish = 0x2040C0;
  struct Case {
    const char* label;
    float tiltDeg;
    double scale;
    bool fades;
  } cases[] = {
      {"the far edge above the screen", kViewTiltDeg, kViewScale, false},
      {"the far edge on the screen nearer than 500 m", 30.0f, 0.6 * kViewScale, false},
      {"the block on the far ground", 30.0f, kViewScale, true},
  };
  // Each frame is projected anew before it is drawn, following the navigator's order.
  Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(Project(c.tiltDeg, c.scale), 1);
    const std::vector<uint16_t> red = Frame(kReddish);
    ASSERT_EQ(Project(c.tiltDeg, c.scale), 1);
    const std::vector<uint16_t> blue = Frame(kBluish);
    ASSERT_EQ(red.size(), size_t{kFrameWidth} * kFrameHeight);
    ASSERT_EQ(blue.size(), red.size());
    int differing = 0;
    int ownHue = 0;
    for (size_t i = 0; i < red.size(); ++i) {
      if (red[i] == blue[i]) continue;
      ++differing;
      // In 565 format, bits 11..15 are red and bits 0..4 are blue. A differing pixel counts as its
      // own hue when the reddish-ground frame has more red than blue and the bluish-ground frame
      // has more blue than red.
      const int redOfRed = red[i] >> 11, blueOfRed = red[i] & 31;
      const int redOfBlue = blue[i] >> 11, blueOfBlue = blue[i] & 31;
      ownHue += redOfRed > blueOfRed && blueOfBlue > redOfBlue ? 1 : 0;
    }
    // In a fading case every differing pixel must show its own ground's hue, and more than 200
    // pixels must differ. In the other cases the two frames must match exactly.
    if (c.fades) {
      EXPECT_GT(differing, 200);
      EXPECT_EQ(ownHue, differing);
    } else {
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
}  // namespace relief3dtest
