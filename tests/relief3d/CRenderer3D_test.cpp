/*
 * Tests CRenderer3D through a RendererScene, with a scoped DeviceTestHook that can change the
 * adapter profile and make chosen device calls fail. Most tests check Initialize's result (1 for a
 * working device, 0 for failure). ExpectNothingHeld then compares the global count of live device
 * objects with a count taken before the scene was built, so a failed Initialize and every
 * Uninitialize must release all they made. Frames come back as RGB565 pixels, from s.Frame or from
 * Get3DImage565. They are compared with each other, with the back buffer's own pixels, or counted
 * against the sky colour.
 */
#include "relief3d/CRenderer3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "relief3d/device/AdapterProfile.h"
#include "relief3d/device/DeviceObject.h"
#include "tests/relief3d/RendererScene.h"

namespace relief3dtest {
namespace {

namespace dev = relief3d::device;

// Fill byte for destination buffers: any byte still equal to it afterwards was not written by
// Get3DImage565.
constexpr uint8_t kUntouched = 0xAB;

// The default profile with only the lockable-back-buffer capability cleared, so Initialize must
// make a separate read-back surface instead of reading the back buffer directly.
dev::AdapterProfile NotLockable() {
  dev::AdapterProfile profile = dev::DefaultAdapterProfile();
  profile.devCaps &= ~dev::kDevCapsLockableBackBuffer;
  return profile;
}

// Nothing the renderer made is left: no adapter, device, surface, buffer or texture.
void ExpectNothingHeld(const relief3d::CRenderer3D& r, int64_t liveBefore) {
  EXPECT_FALSE(r.HasDevice());
  EXPECT_EQ(r.ReadBackSurface(), nullptr);
  EXPECT_EQ(r.Backdrop().Wall(), nullptr);
  EXPECT_EQ(r.Backdrop().Ground(), nullptr);
  // The global count also catches objects that are no longer reachable through the pointers
  // checked above.
  EXPECT_EQ(dev::LiveDeviceObjects(), liveBefore);
}

// Used with Sky(): a count equal to the frame's size means a frame holding only the cleared
// colour, and a smaller count means something was drawn.
size_t CountOf(const std::vector<uint16_t>& pixels, uint16_t value) {
  return static_cast<size_t>(std::count(pixels.begin(), pixels.end(), value));
}

// kSkyColour converted by the device's own PixelFromRgb, so it matches the pixel value a cleared
// frame holds exactly.
uint16_t Sky() { return dev::PixelFromRgb(kSkyColour); }

TEST(CRenderer3D, OemTextsOfRefusedDevicesFailByPrefix) {
  struct Case {
    std::u16string oem;
    int expected;
  };
  // The results match a case-sensitive prefix test. "HTC" on its own and anything starting with it
  // fail. "htc touch" passes, and so does "Toshiba G81", which is shorter than the refused
  // "Toshiba G810". Empty text passes too.
  const Case cases[] = {
      {u"HTC Touch Diamond", 0},
      {u"HTC", 0},
      {u"Toshiba G810", 0},
      {u"Toshiba G910 Mobile", 0},
      {u"Toshiba G81", 1},
      {u"htc touch", 1},
      {u"", 1},
      {u"Generic PDA", 1},
  };
  for (const Case& c : cases) {
    // The char16_t text is narrowed unit by unit, only to label the trace; the cases are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.oem.begin(), c.oem.end()));
    const int64_t live = dev::LiveDeviceObjects();
    RendererScene s;
    // Set after the scene is built and before Initialize, which is where the OEM text is read.
    platform::ShellServices().oemInfo = c.oem;
    EXPECT_EQ(s.Initialize(), c.expected);
    EXPECT_EQ(s.renderer.HasDevice(), c.expected == 1);
    s.renderer.Uninitialize();
    ExpectNothingHeld(s.renderer, live);
  }
}

TEST(CRenderer3D, RefusedDriverNameFails) {
  const int64_t live = dev::LiveDeviceObjects();
  dev::DeviceTestHook hook;
  hook.Profile().driverName = "D3DM TI3D Driver";
  RendererScene s;
  EXPECT_EQ(s.Initialize(), 0);
  ExpectNothingHeld(s.renderer, live);
  // The quirk driver is used, with its quirk.
  hook.Profile().driverName = "D3DM BVS Driver";
  // Initializing the same scene again is valid here because the refused attempt left nothing held.
  ASSERT_EQ(s.Initialize(), 1);
  EXPECT_TRUE(s.renderer.DeviceState().DriverQuirk());
}

TEST(CRenderer3D, DepthFormatIsTheFirstTheDriverAccepts) {
  struct Case {
    std::vector<uint32_t> offered;
    uint32_t chosen;  // 0: Initialize fails
  };
  // The choice follows the renderer's own order of formats, not the order offered. With {kDepth32,
  // kDepth16} the result is kDepth16, and an empty list fails.
  const Case cases[] = {
      {{dev::kDepth24X4S4}, dev::kDepth24X4S4},  // after five refusals
      {{dev::kDepth32, dev::kDepth16}, dev::kDepth16},
      {{dev::kDepth24X8, dev::kDepth15S1}, dev::kDepth15S1},
      {dev::DefaultAdapterProfile().depthFormats, dev::kDepth24S8},
      {{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    dev::DeviceTestHook hook;
    hook.Profile().depthFormats = c.offered;
    RendererScene s;
    ASSERT_EQ(s.Initialize(), c.chosen != 0 ? 1 : 0);
    // The presentation checks only make sense when a device was made.
    if (c.chosen == 0) continue;
    const dev::PresentParameters& p = s.renderer.Device()->Presentation();
    EXPECT_EQ(p.autoDepthStencilFormat, c.chosen);
    EXPECT_EQ(p.enableAutoDepthStencil, 1u);
    EXPECT_EQ(p.backBufferWidth, kFrameWidth);
    EXPECT_EQ(p.backBufferHeight, kFrameHeight);
    // The flags are exactly the lockable flag, because the default profile has a lockable back
    // buffer.
    EXPECT_EQ(p.flags, dev::kPresentLockableBackBuffer);
  }
}

TEST(CRenderer3D, TooLittleSystemMemoryReleasesTheDeviceItMade) {
  // The two sizes are one byte apart. The expected result is worked out from kMinPoolBytes, so the
  // threshold is tested from both sides.
  for (uint32_t bytes : {999999u, 1000000u}) {
    SCOPED_TRACE(bytes);
    const int64_t live = dev::LiveDeviceObjects();
    dev::DeviceTestHook hook;
    hook.Profile().systemPoolBytes = bytes;
    RendererScene s;
    EXPECT_EQ(s.Initialize(), bytes >= relief3d::CRenderer3D::kMinPoolBytes ? 1 : 0);
    // Uninitialize runs after both outcomes: after a failure it must release nothing twice, and
    // after success it must release the device.
    s.renderer.Uninitialize();
    ExpectNothingHeld(s.renderer, live);
  }
}

TEST(CRenderer3D, WindowRecordMustGiveASizeTheDeviceTakes) {
  const int64_t live = dev::LiveDeviceObjects();
  RendererScene s;
  EXPECT_EQ(s.renderer.Initialize(nullptr, 1, 45.0f), 0);
  EXPECT_EQ(s.Initialize(0, kFrameHeight), 0);
  EXPECT_EQ(s.Initialize(kFrameWidth, 0), 0);
  // One pixel over the adapter's largest target side is refused, just as a zero width or height
  // is.
  EXPECT_EQ(s.Initialize(dev::DefaultAdapterProfile().maxTargetSide + 1, kFrameHeight), 0);
  ExpectNothingHeld(s.renderer, live);
  ASSERT_EQ(s.Initialize(kFrameWidth, kFrameHeight), 1);
  const relief3d::Viewport3D& v = s.renderer.View().GetViewport();
  EXPECT_EQ(v.width, kFrameWidth);
  EXPECT_EQ(v.height, kFrameHeight);
  // The camera's aspect is height over width: its up axis is set.
  EXPECT_FLOAT_EQ(s.renderer.Camera().Aspect(), 320.0f / 240.0f);
}

TEST(CRenderer3D, EveryFailingPlatformCallOfInitializeLeavesNothing) {
  // Calls Initialize cannot do without; the others leave it working (the alpha check only
  // turns the translucent pass off).
  const dev::DeviceCall fatal[] = {
      dev::DeviceCall::kCreateAdapter,
      dev::DeviceCall::kGetDeviceCaps,
      dev::DeviceCall::kGetAdapterIdentifier,
      dev::DeviceCall::kCheckDepthStencilMatch,
      dev::DeviceCall::kCreateDevice,
      dev::DeviceCall::kClear,
      dev::DeviceCall::kGetViewport,
      dev::DeviceCall::kSetViewport,
      dev::DeviceCall::kCreateVertexBuffer,
      dev::DeviceCall::kLockBuffer,
      dev::DeviceCall::kSetLight,
      dev::DeviceCall::kSetRenderState,
  };
  // Every call from 0 through kDraw is failed in turn, once lockable and once not.
  // kCreateImageSurface is fatal only without a lockable back buffer, because only then is the
  // read-back surface made.
  for (bool lockable : {true, false}) {
    for (int call = 0; call <= static_cast<int>(dev::DeviceCall::kDraw); ++call) {
      const auto which = static_cast<dev::DeviceCall>(call);
      const bool isFatal =
          std::find(std::begin(fatal), std::end(fatal), which) != std::end(fatal) ||
          (!lockable && which == dev::DeviceCall::kCreateImageSurface);
      SCOPED_TRACE(testing::Message() << "call " << call << (lockable ? " lockable" : ""));
      const int64_t live = dev::LiveDeviceObjects();
      dev::DeviceTestHook hook(lockable ? dev::DefaultAdapterProfile() : NotLockable());
      hook.Fail(which);
      RendererScene s;
      EXPECT_EQ(s.Initialize(), isFatal ? 0 : 1);
      if (isFatal) ExpectNothingHeld(s.renderer, live);
      // Failing the format check still gives a working device, with alpha texture format 0 as the
      // "none" value.
      if (which == dev::DeviceCall::kCheckDeviceFormat) {
        EXPECT_EQ(s.renderer.DeviceState().AlphaTextureFormat(), 0u);
      }
      // Uninitialize is called whether or not Initialize succeeded, so both the partial-failure
      // and the full-release paths are checked for leaks.
      s.renderer.Uninitialize();
      ExpectNothingHeld(s.renderer, live);
    }
  }
}

TEST(CRenderer3D, LockableBackBufferIsReadWithoutAReadBackSurface) {
  std::vector<uint16_t> frames[2];
  for (bool lockable : {true, false}) {
    SCOPED_TRACE(lockable);
    dev::DeviceTestHook hook(lockable ? dev::DefaultAdapterProfile() : NotLockable());
    RendererScene s;
    ASSERT_EQ(s.Initialize(), 1);
    EXPECT_EQ(s.renderer.Lockable(), lockable);
    EXPECT_EQ(s.renderer.Device()->Presentation().flags,
              lockable ? dev::kPresentLockableBackBuffer : 0u);
    if (lockable) {
      EXPECT_EQ(s.renderer.ReadBackSurface(), nullptr);
    } else {
      ASSERT_NE(s.renderer.ReadBackSurface(), nullptr);
      EXPECT_EQ(s.renderer.ReadBackSurface()->Width(), kFrameWidth);
      EXPECT_EQ(s.renderer.ReadBackSurface()->Height(), kFrameHeight);
    }
    ASSERT_EQ(s.Project(), 1);
    // Index 0 holds the lockable frame and index 1 the read-back-surface frame, so the two read
    // paths are compared pixel for pixel.
    frames[lockable ? 0 : 1] = s.Frame();
    ASSERT_FALSE(frames[lockable ? 0 : 1].empty());
  }
  EXPECT_EQ(frames[0], frames[1]);
  // Fewer sky pixels than the frame's size shows the frames match because both drew the block, not
  // because both are blank.
  EXPECT_LT(CountOf(frames[0], Sky()), frames[0].size());  // the block is there
}

TEST(CRenderer3D, RowsCopyTheNarrowerOfPitchAndWidth) {
  // A viewport narrower than the back buffer: the pitch is wider than W × 2.
  {
    RendererScene s;
    ASSERT_EQ(s.Initialize(), 1);
    constexpr uint32_t kNarrow = 200;
    // The viewport is narrower than the back buffer, whose rows stay kFrameWidth pixels apart.
    ASSERT_EQ(s.Project(kNarrow, kFrameHeight), 1);
    std::vector<uint16_t> frame = s.Frame(kNarrow, kFrameHeight);
    ASSERT_EQ(frame.size(), size_t{kNarrow} * kFrameHeight);
    const uint16_t* target = s.renderer.Device()->BackBuffer()->Pixels();
    for (uint32_t y = 0; y < kFrameHeight; ++y) {
      // Frame row y starts at y × kNarrow, and back-buffer row y at y × kFrameWidth. Only kNarrow
      // × 2 bytes of each row are copied.
      ASSERT_EQ(std::memcmp(&frame[y * kNarrow], target + y * kFrameWidth, kNarrow * 2), 0) << y;
    }
  }
  // A driver reporting a pitch narrower than W × 2: that much a row, the rest untouched.
  {
    dev::DeviceTestHook hook;
    constexpr uint32_t kPitch = 300;
    // 300 bytes is less than a full row of kFrameWidth × 2 bytes.
    hook.Profile().lockPitchBytes = kPitch;
    RendererScene s;
    ASSERT_EQ(s.Initialize(), 1);
    ASSERT_EQ(s.Project(), 1);
    const uint32_t rowBytes = kFrameWidth * 2;
    std::vector<uint8_t> buffer(size_t{rowBytes} * kFrameHeight, kUntouched);
    ASSERT_EQ(s.renderer.Get3DImage565(kSkyColour, 1.0, 0, static_cast<uint32_t>(buffer.size()),
                                       buffer.data()),
              1);
    const auto* target =
        reinterpret_cast<const uint8_t*>(s.renderer.Device()->BackBuffer()->Pixels());
    for (uint32_t y = 0; y < kFrameHeight; ++y) {
      const uint8_t* row = &buffer[size_t{y} * rowBytes];
      // The source row y starts at y × 300 bytes and the destination row at y × rowBytes. The
      // first 300 bytes match, and the bytes from 300 up to rowBytes keep the fill value.
      ASSERT_EQ(std::memcmp(row, target + size_t{y} * kPitch, kPitch), 0) << y;
      ASSERT_TRUE(std::all_of(row + kPitch, row + rowBytes, [](uint8_t b) {
        return b == kUntouched;
      })) << y;
    }
  }
}

TEST(CRenderer3D, FrameNeedsADeviceAnAreaAndABigEnoughBuffer) {
  RendererScene s;
  std::vector<uint8_t> buffer(size_t{kFrameWidth} * 2 * kFrameHeight, kUntouched);
  const auto untouched = [&] {
    return std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == kUntouched; });
  };
  const auto image = [&](uint32_t bytes) {
    return s.renderer.Get3DImage565(kSkyColour, 1.0, 0, bytes, buffer.data());
  };
  // The checks run in order: no device, then no area projected, then too small a buffer, then a
  // null buffer. Each refusal returns 0.
  EXPECT_EQ(image(static_cast<uint32_t>(buffer.size())), 0);  // no device
  ASSERT_EQ(s.Initialize(), 1);
  EXPECT_EQ(image(static_cast<uint32_t>(buffer.size())), 0);  // no area loaded yet
  EXPECT_TRUE(untouched());
  ASSERT_EQ(s.Project(), 1);
  // One byte short of a full frame is refused before anything is written.
  EXPECT_EQ(image(static_cast<uint32_t>(buffer.size()) - 1), 0);
  EXPECT_TRUE(untouched());
  EXPECT_EQ(
      s.renderer.Get3DImage565(kSkyColour, 1.0, 0, static_cast<uint32_t>(buffer.size()), nullptr),
      0);
  EXPECT_EQ(image(static_cast<uint32_t>(buffer.size())), 1);
  // Only the full-size, non-null call writes the buffer.
  EXPECT_FALSE(untouched());
}

TEST(CRenderer3D, FailedFrameLeavesTheNextOneWorking) {
  RendererScene s;
  ASSERT_EQ(s.Initialize(), 1);
  ASSERT_EQ(s.Project(), 1);
  const std::vector<uint16_t> good = s.Frame();
  ASSERT_FALSE(good.empty());
  const dev::DeviceCall failures[] = {dev::DeviceCall::kBeginScene, dev::DeviceCall::kClear,
                                      dev::DeviceCall::kSetTransform, dev::DeviceCall::kDraw};
  for (dev::DeviceCall call : failures) {
    SCOPED_TRACE(static_cast<int>(call));
    {
      dev::DeviceTestHook hook;
      hook.Fail(call);
      // The frame's failure is swallowed; the read-back still gives what the target holds.
      EXPECT_FALSE(s.Frame().empty());
    }
    // Once the hook's block ends, the frame is identical to the first one, so a failed frame
    // leaves no state behind that changes the next.
    EXPECT_EQ(s.Frame(), good);
  }
  // Without a scene the frame keeps its cleared image.
  dev::DeviceTestHook hook;
  hook.Fail(dev::DeviceCall::kBeginScene);
  const std::vector<uint16_t> cleared = s.Frame();
  EXPECT_EQ(CountOf(cleared, Sky()), cleared.size());
  // A failing read-back is the frame's result.
  hook.Pass(dev::DeviceCall::kBeginScene);
  // A failure in the read-back itself, at either the target lookup or the lock, gives an empty
  // frame. This differs from the scene calls above, whose failures are swallowed.
  hook.Fail(dev::DeviceCall::kGetRenderTarget);
  EXPECT_TRUE(s.Frame().empty());
  hook.Pass(dev::DeviceCall::kGetRenderTarget);
  hook.Fail(dev::DeviceCall::kLockRect);
  EXPECT_TRUE(s.Frame().empty());
  hook.Pass(dev::DeviceCall::kLockRect);
  // With every call passing again, the image returns exactly to the first good frame.
  EXPECT_EQ(s.Frame(), good);
}

TEST(CRenderer3D, LightingClampsTheAmbientAndSetsTheViewsLight) {
  RendererScene s;
  EXPECT_FALSE(s.renderer.SetupLighting(1.0f));  // no device
  ASSERT_EQ(s.Initialize(), 1);
  struct Case {
    float intensity;
    uint32_t ambient;
  };
  // The same factor is applied to each 8-bit channel. For example 0.5 × 255 = 127.5 becomes 0x7F,
  // so the result is 0x7F7F7F. Values above 1 clamp to 0xFFFFFF, and negative, zero and NaN values
  // give 0.
  const Case cases[] = {{1.0f, 0xFFFFFF}, {0.5f, 0x7F7F7F}, {2.0f, 0xFFFFFF},
                        {-1.0f, 0},       {0.0f, 0},        {NAN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intensity);
    EXPECT_TRUE(s.renderer.SetupLighting(c.intensity));
    // Preset to a nonzero value so the test can tell that GetRenderState wrote it.
    uint32_t ambient = 1;
    ASSERT_EQ(s.renderer.Device()->GetRenderState(dev::kStateAmbient, &ambient), dev::kOk);
    EXPECT_EQ(ambient, c.ambient);
  }
  // A wall facing west gets the light's x (the normalised (1, −1, 1)) against its normal.
  relief3d::Vec3 light{1.0f, -1.0f, 1.0f};
  relief3d::NormalizeXYZ(light);
  double viewScalar = 0.0;
  double lightScalar = 0.0;
  s.renderer.View().ScalarViewLight({0.0, 0.0}, {0.0, 1.0}, viewScalar, lightScalar);
  EXPECT_FLOAT_EQ(static_cast<float>(lightScalar), -light.x);
  // The normalised x of (1, −1, 1) is 1/√3 ≈ 0.57735, so lightScalar is about −0.57735.
  EXPECT_NEAR(lightScalar, -0.57735, 1e-3);
}

TEST(CRenderer3D, UninitializeReturnsToNoDeviceAndInitializeWorksAgain) {
  const int64_t live = dev::LiveDeviceObjects();
  std::vector<uint16_t> first;
  {
    RendererScene s;
    s.renderer.Uninitialize();  // nothing to release
    ASSERT_EQ(s.Initialize(), 1);
    // A second Initialize while the device exists fails and leaves none.
    EXPECT_EQ(s.Initialize(), 0);
    ExpectNothingHeld(s.renderer, live);
    ASSERT_EQ(s.Initialize(), 1);
    ASSERT_EQ(s.Project(), 1);
    first = s.Frame();
    s.renderer.Uninitialize();
    // A second Uninitialize has nothing left to release and must not fail.
    s.renderer.Uninitialize();
    ExpectNothingHeld(s.renderer, live);
    // Without a device, setting the viewport is refused.
    EXPECT_EQ(s.renderer.SetViewportSize(kFrameWidth, kFrameHeight), 0);
    ASSERT_EQ(s.Initialize(), 1);
    // The selection was forgotten: the next projection loads the tiles again.
    ASSERT_EQ(s.Project(), 1);
    // The frame matches the first session's, so the tiles were loaded again and the scene rebuilt
    // the same way.
    EXPECT_EQ(s.Frame(), first);
  }
  // The destructor releases what the last Initialize made.
  EXPECT_EQ(dev::LiveDeviceObjects(), live);
}

TEST(CRenderer3D, RefusedViewportKeepsTheViewsViewport) {
  RendererScene s;
  ASSERT_EQ(s.Initialize(), 1);
  ASSERT_EQ(s.renderer.SetViewportSize(200, 300), 1);
  // A width one over the back buffer is refused, and so is a zero width.
  EXPECT_EQ(s.renderer.SetViewportSize(kFrameWidth + 1, kFrameHeight), 0);
  EXPECT_EQ(s.renderer.SetViewportSize(0, kFrameHeight), 0);
  // The refused sizes leave the 200 × 300 viewport set earlier in place.
  EXPECT_EQ(s.renderer.View().GetViewport().width, 200u);
  EXPECT_EQ(s.renderer.View().GetViewport().height, 300u);
}

}  // namespace
}  // namespace relief3dtest
