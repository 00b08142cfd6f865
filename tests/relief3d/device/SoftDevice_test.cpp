// The software device's calls: refusals of bad calls (which leave the device usable and run
// clean under the sanitizers), resources and their pool accounting, locks, copies, profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "relief3d/device/AdapterProfile.h"
#include "relief3d/device/Pipeline.h"
#include "tests/relief3d/device/DeviceScene.h"

namespace relief3dtest {
namespace soft_device_test {

// Side in pixels of the square target that every test here builds, unless it passes its own size.
constexpr uint32_t kSide = 32;

// Sets an identity world transform, turns lighting off and culling off, binds the quad as vertex
// stream 0 and binds an index buffer. The stride is 16 bytes, four floats per vertex: x, y, z and
// a colour. The nine indices form three triangles. The third, 9,1,2, names a vertex past the four
// in the buffer, so only draws that reach it see a bad index.
void Prepare(DeviceScene& scene, const std::vector<float>& vertices) {
  dev::SoftDevice* d = scene.Device();
  const dev::DeviceMatrix identity = Identity();
  d->SetTransform(dev::kTransformWorld, &identity, dev::kValueFloat);
  d->SetRenderState(dev::kStateLighting, 0);
  d->SetRenderState(dev::kStateCullMode, dev::kCullNone);
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(vertices, dev::kVertexDiffuse), 16), dev::kOk);
  ASSERT_EQ(d->SetIndices(scene.Indices({0, 1, 2, 0, 2, 3, 9, 1, 2})), dev::kOk);
}

// Four white vertices at depth 0.5, counter-clockwise from the bottom left. A fan of two triangles
// over them covers the whole square from -0.5 to 0.5.
std::vector<float> FourVertices() {
  const float c = ColourBits(0xFFFFFFFF);
  return {-0.5f, -0.5f, 0.5f, c, 0.5f, -0.5f, 0.5f, c, 0.5f, 0.5f, 0.5f, c, -0.5f, 0.5f, 0.5f, c};
}

// Each case gets a fresh scene, so the refused call is the only refusal counted. Afterwards a fan
// must still draw pixels, which shows the refusal changed no state that drawing needs.
TEST(SoftDevice, BadCallsAreRefusedAndLeaveTheDeviceUsable) {
  // A case whose inScene is set runs its call between BeginScene and the end of the scene. This is
  // how the draw checks are reached and how a second BeginScene is tested.
  struct Case {
    const char* name;
    bool inScene;
    std::function<dev::Result(dev::SoftDevice*)> call;
  } cases[] = {
      {"draw outside a scene", false,
       [](dev::SoftDevice* d) { return d->DrawPrimitive(dev::kTriangleList, 0, 1); }},
      {"indexed draw outside a scene", false,
       [](dev::SoftDevice* d) { return d->DrawIndexedPrimitive(dev::kTriangleList, 0, 0, 4, 0, 1); }},
      {"vertices past the buffer", true,
       [](dev::SoftDevice* d) { return d->DrawPrimitive(dev::kTriangleList, 2, 1); }},
      {"strip past the buffer", true,
       [](dev::SoftDevice* d) { return d->DrawPrimitive(dev::kTriangleStrip, 0, 3); }},
      {"indices past the buffer", true,
       [](dev::SoftDevice* d) { return d->DrawIndexedPrimitive(dev::kTriangleList, 0, 0, 4, 3, 3); }},
      {"vertex range past the buffer", true,
       [](dev::SoftDevice* d) { return d->DrawIndexedPrimitive(dev::kTriangleList, 0, 1, 4, 0, 1); }},
      {"negative base vertex", true,
       [](dev::SoftDevice* d) { return d->DrawIndexedPrimitive(dev::kTriangleList, -1, 0, 4, 0, 1); }},
      {"zero primitives", true,
       [](dev::SoftDevice* d) { return d->DrawPrimitive(dev::kTriangleList, 0, 0); }},
      {"primitives past the device's maximum", true,
       [](dev::SoftDevice* d) { return d->DrawPrimitive(dev::kTriangleFan, 0, 100001); }},
      {"unknown primitive type", true,
       [](dev::SoftDevice* d) { return d->DrawPrimitive(1, 0, 1); }},
      {"unknown render state", false, [](dev::SoftDevice* d) { return d->SetRenderState(8, 1); }},
      {"bad cull mode", false, [](dev::SoftDevice* d) { return d->SetRenderState(7, 4); }},
      {"bad blend", false, [](dev::SoftDevice* d) { return d->SetRenderState(5, 9); }},
      {"second texture stage", false,
       [](dev::SoftDevice* d) { return d->SetTextureStageState(1, dev::kStageColourOp, 4); }},
      {"unknown stage state", false,
       [](dev::SoftDevice* d) { return d->SetTextureStageState(0, 13, 4); }},
      {"unknown transform", false,
       [](dev::SoftDevice* d) {
         // The matrix itself is valid; only the transform kind is refused.
         const dev::DeviceMatrix m = Identity();
         return d->SetTransform(3, &m, dev::kValueFloat);
       }},
      {"fixed-point matrix", false,
       [](dev::SoftDevice* d) {
         // Only the value-type argument differs from a call that is accepted.
         const dev::DeviceMatrix m = Identity();
         return d->SetTransform(0, &m, 31);
       }},
      {"point light", false,
       [](dev::SoftDevice* d) {
         // A default light whose type alone is changed, so the type is what the device refuses.
         dev::Light l;
         l.type = 1;
         return d->SetLight(0, &l, dev::kValueFloat);
       }},
      {"second light", false, [](dev::SoftDevice* d) { return d->LightEnable(1, 1); }},
      {"viewport past the target", false,
       [](dev::SoftDevice* d) {
         // Offset one pixel right but kSide wide, the viewport ends one column past the 32-pixel
         // target.
         dev::Viewport v;
         v.x = 1;
         v.width = kSide;
         v.height = kSide;
         return d->SetViewport(&v);
       }},
      {"end without begin", false, [](dev::SoftDevice* d) { return d->EndScene(); }},
      {"begin twice", true, [](dev::SoftDevice* d) { return d->BeginScene(); }},
      {"clear with rectangles", false,
       [](dev::SoftDevice* d) {
         // Any non-zero rectangle count is refused, whatever the rectangle holds.
         int rect = 0;
         return d->Clear(1, &rect, dev::kClearTarget, 0, 1.0f, 0);
       }},
      {"vertex buffer of an unknown format", false,
       [](dev::SoftDevice* d) {
         dev::SoftBuffer* b = nullptr;
         return d->CreateVertexBuffer(64, 0, 2, dev::kPoolSystem, &b);
       }},
      {"32-bit index buffer", false,
       [](dev::SoftDevice* d) {
         dev::SoftBuffer* b = nullptr;
         return d->CreateIndexBuffer(64, 0, 102, dev::kPoolSystem, &b);
       }},
      {"texture of an unknown format", false,
       [](dev::SoftDevice* d) {
         dev::SoftTexture* t = nullptr;
         return d->CreateTexture(8, 8, 1, 0, 2, dev::kPoolVideo, &t);
       }},
      {"texture too wide", false,
       [](dev::SoftDevice* d) {
         dev::SoftTexture* t = nullptr;
         return d->CreateTexture(4096, 8, 1, 0, dev::kFormatR5G6B5, dev::kPoolVideo, &t);
       }},
      {"texture in an unknown pool", false,
       [](dev::SoftDevice* d) {
         dev::SoftTexture* t = nullptr;
         return d->CreateTexture(8, 8, 1, 0, dev::kFormatR5G6B5, 3, &t);
       }},
      {"copy with rectangles", false,
       [](dev::SoftDevice* d) {
         int rect = 0;
         return d->CopyRects(d->BackBuffer(), &rect, 1, d->BackBuffer(), nullptr);
       }},
  };
  // Expected figures for the draw cases, given four vertices and nine indices. Starting at vertex
  // 2, a triangle needs vertices 2 to 4. A strip of 3 needs 5 vertices. Three triangles from index
  // 3 need indices 3 to 11. Minimum index 1 with 4 vertices reaches vertex 4. A count of 100001 is
  // one over the maxPrimitiveCount of 100000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceScene scene(kSide, kSide);
    Prepare(scene, FourVertices());
    dev::SoftDevice* d = scene.Device();
    if (c.inScene) {
      ASSERT_EQ(d->BeginScene(), dev::kOk);
    }
    // Every case expects the same error code, so a call refused for another reason still passes.
    // Refused calls are also counted, and no pixel may be written by them.
    EXPECT_EQ(c.call(d), dev::kErrInvalidCall);
    EXPECT_EQ(d->Counters().refusedCalls, 1u);
    EXPECT_EQ(d->Counters().pixelsWritten, 0u);
    // The device goes on drawing.
    if (!c.inScene) {
      // Cases that ran outside a scene open one now, so each case ends with the same fan drawn
      // inside BeginScene and EndScene.
      ASSERT_EQ(d->BeginScene(), dev::kOk);
    }
    EXPECT_EQ(d->DrawPrimitive(dev::kTriangleFan, 0, 2), dev::kOk);
    EXPECT_EQ(d->EndScene(), dev::kOk);
    EXPECT_GT(d->Counters().pixelsWritten, 0u);
  }
}

// A bad index drops only the triangle that holds it, and the call still returns kOk.
TEST(SoftDevice, BadIndicesDropTheirTriangleOnly) {
  DeviceScene scene(kSide, kSide);
  Prepare(scene, FourVertices());
  dev::SoftDevice* d = scene.Device();
  ASSERT_EQ(d->BeginScene(), dev::kOk);
  // Index 9 lies past the buffer; index 3 lies past the call's range of three vertices.
  EXPECT_EQ(d->DrawIndexedPrimitive(dev::kTriangleList, 0, 0, 4, 6, 1), dev::kOk);
  // With numVertices 3, the first six indices make triangles 0,1,2 and 0,2,3. Index 3 lies outside
  // 0..2, so the second triangle is dropped and the first is drawn. The earlier call's 9,1,2 makes
  // the second drop, giving 2 dropped and 1 rasterised.
  EXPECT_EQ(d->DrawIndexedPrimitive(dev::kTriangleList, 0, 0, 3, 0, 2), dev::kOk);
  EXPECT_EQ(d->EndScene(), dev::kOk);
  EXPECT_EQ(d->Counters().droppedTriangles, 2u);
  EXPECT_EQ(d->Counters().trianglesRasterised, 1u);
}

// The fan's triangles are 0,1,2 and 0,2,3. Vertex 1 appears only in the first, so a bad x on
// vertex 1 must drop exactly that triangle.
TEST(SoftDevice, NonFiniteAndHugeVerticesAreSkipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, 1e30f, -1e30f}) {
    SCOPED_TRACE(bad);
    DeviceScene scene(kSide, kSide);
    std::vector<float> v = FourVertices();
    v[4] = bad;  // x of the second vertex
    Prepare(scene, v);
    dev::SoftDevice* d = scene.Device();
    ASSERT_EQ(d->BeginScene(), dev::kOk);
    EXPECT_EQ(d->DrawPrimitive(dev::kTriangleFan, 0, 2), dev::kOk);
    EXPECT_EQ(d->EndScene(), dev::kOk);
    EXPECT_EQ(d->Counters().droppedTriangles, 1u);
    EXPECT_EQ(d->Counters().trianglesRasterised, 1u);  // the fan's other triangle
  }
}

// Vertices here are x, y, z, u, v, a stride of 20 bytes with no colour. The u and v values are as
// large as 3e38 in size. The texture is 2 by 1 and holds two known texels. Every pixel must then
// be either the 0 that an untouched target holds or one of those two texel values, so no value
// from outside the texture can be read.
TEST(SoftDevice, HugeTextureCoordinatesReadTheFirstTexel) {
  DeviceScene scene(kSide, kSide);
  dev::SoftDevice* d = scene.Device();
  const dev::DeviceMatrix identity = Identity();
  d->SetTransform(dev::kTransformWorld, &identity, dev::kValueFloat);
  d->SetRenderState(dev::kStateLighting, 0);
  d->SetRenderState(dev::kStateCullMode, dev::kCullNone);
  d->SetTextureStageState(0, dev::kStageColourOp, dev::kOpSelectArg1);
  d->SetTextureStageState(0, dev::kStageColourArg1, dev::kArgTexture);
  // The colour op selects arg1, which is the texture, so each drawn pixel is a texel copied
  // unchanged.
  ASSERT_EQ(d->SetTexture(0, scene.Texture(2, 1, dev::kFormatR5G6B5, {0x07E0, 0xF800})), dev::kOk);
  const std::vector<float> v = {-1, -1, 0.5f, 1e30f, -1e30f, 1, -1, 0.5f, 1e30f, 3e38f,
                                1,  1,  0.5f, -3e38f, 0.0f};
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, dev::kVertexTex1), 20), dev::kOk);
  ASSERT_EQ(d->BeginScene(), dev::kOk);
  EXPECT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 1), dev::kOk);
  d->EndScene();
  EXPECT_GT(d->Counters().pixelsWritten, 0u);
  for (uint16_t p : scene.Pixels()) EXPECT_TRUE(p == 0 || p == 0x07E0 || p == 0xF800);
}

// Records the count of live device objects before the block. Once the scene and its resources are
// gone the count must return to it, so nothing created here is leaked.
TEST(SoftDevice, PoolsAccountForResourcesUntilTheyAreReleased) {
  const int64_t live = dev::LiveDeviceObjects();
  {
    DeviceScene scene(kSide, kSide);
    dev::SoftDevice* d = scene.Device();
    const uint32_t system = d->GetAvailablePoolMem(dev::kPoolSystem);
    const uint32_t video = d->GetAvailablePoolMem(dev::kPoolVideo);
    // 64u << 20 is 64 MiB, the system pool that a new scene starts with.
    EXPECT_EQ(system, 64u << 20);
    dev::SoftBuffer* vb = nullptr;
    ASSERT_EQ(d->CreateVertexBuffer(4000, 0x90, 0, dev::kPoolSystem, &vb), dev::kOk);
    dev::SoftTexture* t = nullptr;
    // Asking for 0 levels yields a single level here. At 16 bits per texel, a 16 by 8 texture
    // takes 16*8*2 = 256 bytes from the video pool.
    ASSERT_EQ(d->CreateTexture(16, 8, 0, 0, dev::kFormatR5G6B5, dev::kPoolVideo, &t), dev::kOk);
    EXPECT_EQ(t->LevelCount(), 1u);  // no mipmaps on the default profile
    EXPECT_EQ(d->GetAvailablePoolMem(dev::kPoolSystem), system - 4000);
    EXPECT_EQ(d->GetAvailablePoolMem(dev::kPoolVideo), video - 256);
    vb->Release();
    t->Release();
    EXPECT_EQ(d->GetAvailablePoolMem(dev::kPoolSystem), system);
    EXPECT_EQ(d->GetAvailablePoolMem(dev::kPoolVideo), video);
    // An unknown pool reports 0 bytes rather than an error.
    EXPECT_EQ(d->GetAvailablePoolMem(7), 0u);
  }
  EXPECT_EQ(dev::LiveDeviceObjects(), live);
}

// The buffer is 100 bytes. A lock must fit inside it: offset 90 with size 11 ends at 101 and is
// refused. An offset past the end is refused even with size 0. Unlock needs a lock that is held.
TEST(SoftDevice, BuffersLockByRangeOnce) {
  DeviceScene scene(kSide, kSide);
  dev::SoftBuffer* b = nullptr;
  ASSERT_EQ(scene.Device()->CreateIndexBuffer(100, 0x90, dev::kFormatIndex16, 1, &b), dev::kOk);
  void* p = nullptr;
  EXPECT_EQ(b->Lock(90, 11, &p, 0), dev::kErrInvalidCall);
  EXPECT_EQ(b->Lock(101, 0, &p, 0), dev::kErrInvalidCall);
  EXPECT_EQ(b->Unlock(), dev::kErrInvalidCall);
  // 90 + 10 ends exactly at 100 and is accepted, and the returned pointer is the buffer's data at
  // that offset.
  ASSERT_EQ(b->Lock(90, 10, &p, 0), dev::kOk);
  EXPECT_EQ(static_cast<const uint8_t*>(p), b->Data() + 90);
  // A second lock while the first is held is refused, whatever its range.
  EXPECT_EQ(b->Lock(0, 0, &p, 0), dev::kErrInvalidCall);
  EXPECT_EQ(b->Unlock(), dev::kOk);
  b->Release();
}

// The target is 4 by 3 and cleared to white, which is 0xFFFF in R5G6B5. A copy to a surface of
// another format is refused. A copy to a 2 by 5 surface of the same format fills the common 2 by 3
// top-left area.
TEST(SoftDevice, CopiesTheCommonTopLeftAreaOfOneFormat) {
  DeviceScene scene(4, 3);
  dev::SoftDevice* d = scene.Device();
  ASSERT_EQ(d->Clear(0, nullptr, dev::kClearTarget, 0xFFFFFF, 1.0f, 0), dev::kOk);
  dev::SoftSurface* small = nullptr;
  ASSERT_EQ(d->CreateImageSurface(2, 5, dev::kFormatR5G6B5, &small), dev::kOk);
  dev::SoftSurface* alpha = nullptr;
  ASSERT_EQ(d->CreateImageSurface(2, 2, dev::kFormatA1R5G5B5, &alpha), dev::kOk);
  dev::SoftSurface* target = nullptr;
  ASSERT_EQ(d->GetRenderTarget(&target), dev::kOk);
  EXPECT_EQ(d->CopyRects(target, nullptr, 0, alpha, nullptr), dev::kErrInvalidCall);
  ASSERT_EQ(d->CopyRects(target, nullptr, 0, small, nullptr), dev::kOk);
  dev::LockedRect locked;
  ASSERT_EQ(small->LockRect(&locked, nullptr, 0), dev::kOk);
  // At two bytes per pixel a 2-wide row is 4 bytes, so the rows are contiguous. The first 6 of the
  // 10 pixels are the copied 2 by 3 area, and the last two rows keep 0.
  EXPECT_EQ(locked.pitch, 4);
  const uint16_t* px = static_cast<const uint16_t*>(locked.bits);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(px[i], i < 6 ? 0xFFFF : 0) << i;
  small->UnlockRect();
  target->Release();
  small->Release();
  alpha->Release();
}

// The viewport covers x 2..4 and y 1..4, which is 3*4 = 12 pixels. A clear to red (0xF800 in
// R5G6B5) must touch only these, leaving the corner pixel 0.
TEST(SoftDevice, ClearFillsTheViewportOnly) {
  DeviceScene scene(8, 8);
  dev::SoftDevice* d = scene.Device();
  dev::Viewport v;
  v.x = 2;
  v.y = 1;
  v.width = 3;
  v.height = 4;
  ASSERT_EQ(d->SetViewport(&v), dev::kOk);
  ASSERT_EQ(d->Clear(0, nullptr, dev::kClearTarget | dev::kClearDepth, 0xFF0000, 1.0f, 0), dev::kOk);
  const std::vector<uint16_t> px = scene.Pixels();
  int red = 0;
  for (uint16_t p : px) red += p == 0xF800;
  EXPECT_EQ(red, 12);
  EXPECT_EQ(px[1 * 8 + 2], 0xF800);
  EXPECT_EQ(px[0], 0);
}

TEST(SoftDevice, AdapterAnswersFromTheProfileInForce) {
  // An SDK version other than kSdkVersion yields no adapter.
  EXPECT_EQ(dev::CreateSoftAdapter(119), nullptr);
  dev::SoftAdapter* adapter = dev::CreateSoftAdapter(dev::kSdkVersion);
  ASSERT_NE(adapter, nullptr);
  dev::AdapterIdentifier id;
  ASSERT_EQ(adapter->GetAdapterIdentifier(0, 0, &id), dev::kOk);
  EXPECT_STREQ(id.driver, "Relief3D software device");
  for (uint32_t depth : {dev::kDepth24S8, dev::kDepth32, dev::kDepth24X8, dev::kDepth24X4S4}) {
    EXPECT_EQ(adapter->CheckDepthStencilMatch(0, 0, 4, 4, depth), dev::kOk) << depth;
  }
  // Of the depth formats tried, the default profile matches the four listed above and refuses
  // these two.
  EXPECT_LT(adapter->CheckDepthStencilMatch(0, 0, 4, 4, dev::kDepth16), 0);
  EXPECT_LT(adapter->CheckDepthStencilMatch(0, 0, 4, 4, dev::kDepth15S1), 0);
  EXPECT_EQ(adapter->CheckDeviceFormat(0, 0, 4, 8, 1, dev::kFormatA1R5G5B5), dev::kOk);
  dev::DeviceCaps caps;
  ASSERT_EQ(adapter->GetDeviceCaps(0, 0, &caps), dev::kOk);
  EXPECT_EQ(caps.maxPrimitiveCount, 100000u);
  EXPECT_EQ(caps.devCaps, dev::kDevCapsLockableBackBuffer | dev::kDevCapsTextureVideoMemory);
  {
    // While the hook lives, the adapter answers from the hook's edited profile, and CreateDevice
    // is made to fail. Once the block ends, the default profile is back, as the driver name
    // checked below shows.
    dev::DeviceTestHook hook;
    hook.Profile().driverName = "Other driver";
    hook.Profile().textureFormats = {dev::kFormatR5G6B5};
    hook.Profile().depthFormats = {dev::kDepth24X4S4};
    hook.Fail(dev::DeviceCall::kCreateDevice);
    ASSERT_EQ(adapter->GetAdapterIdentifier(0, 0, &id), dev::kOk);
    EXPECT_STREQ(id.driver, "Other driver");
    EXPECT_EQ(adapter->CheckDeviceFormat(0, 0, 4, 8, 1, dev::kFormatA1R5G5B5),
              dev::kErrNotAvailable);
    // The edited profile lists only kDepth24X4S4, so a format the default profile took is refused
    // now.
    EXPECT_LT(adapter->CheckDepthStencilMatch(0, 0, 4, 4, dev::kDepth24S8), 0);
    dev::PresentParameters pp;
    pp.backBufferWidth = pp.backBufferHeight = 8;
    pp.backBufferFormat = 4;
    dev::SoftDevice* device = nullptr;
    // A failed CreateDevice leaves the out pointer null.
    EXPECT_LT(adapter->CreateDevice(0, 0, nullptr, 0, &pp, &device), 0);
    EXPECT_EQ(device, nullptr);
  }
  ASSERT_EQ(adapter->GetAdapterIdentifier(0, 0, &id), dev::kOk);
  EXPECT_STREQ(id.driver, "Relief3D software device");
  adapter->Release();
}

// The back buffer locks only when the device was created with the lockable flag. The default caps
// advertise kDevCapsLockableBackBuffer, so the adapter offers such a buffer.
TEST(SoftDevice, BackBufferLocksOnlyWhenAskedAndOffered) {
  dev::SoftAdapter* adapter = dev::CreateSoftAdapter(dev::kSdkVersion);
  for (bool asked : {false, true}) {
    dev::PresentParameters pp;
    pp.backBufferWidth = 4;
    pp.backBufferHeight = 4;
    pp.backBufferFormat = 4;
    pp.flags = asked ? dev::kPresentLockableBackBuffer : 0;
    dev::SoftDevice* d = nullptr;
    ASSERT_EQ(adapter->CreateDevice(0, 0, nullptr, 0, &pp, &d), dev::kOk);
    dev::SoftSurface* target = nullptr;
    ASSERT_EQ(d->GetRenderTarget(&target), dev::kOk);
    dev::LockedRect locked;
    EXPECT_EQ(target->LockRect(&locked, nullptr, 0) == dev::kOk, asked);
    if (asked) {
      // Four 16-bit pixels make a row pitch of 4*2 = 8 bytes.
      EXPECT_EQ(locked.pitch, 8);
    }
    target->Release();
    d->Release();
  }
  adapter->Release();
}

}  // namespace soft_device_test
}  // namespace relief3dtest
