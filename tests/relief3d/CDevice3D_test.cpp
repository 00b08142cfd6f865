// The renderer's device state on the software device: construction values, the free-memory
// guard of buffers, the primitive budget and the driver quirk, materials, and the backdrop.
#include "relief3d/CDevice3D.h"

#include <gtest/gtest.h>

#include "relief3d/CBackdrop.h"
#include "relief3d/ResourceLocks.h"
#include "relief3d/device/AdapterProfile.h"
#include "tests/relief3d/device/DeviceScene.h"

namespace relief3dtest {
namespace {

using relief3d::CDevice3D;

// A fresh state has no database or device, lighting factors of 0.3 diffuse and 0.7 ambient, and a
// budget of 32767. Attach returns 1; the device's caps decide whether textures go to the video
// pool or the system pool.
TEST(CDevice3D, StartsWithTheLibrarysDefaultsAndReadsThePoolOnAttach) {
  CDevice3D state;
  EXPECT_EQ(state.Database(), nullptr);
  EXPECT_EQ(state.Device(), nullptr);
  EXPECT_FLOAT_EQ(state.DiffuseFactor(), 0.3f);
  EXPECT_FLOAT_EQ(state.AmbientFactor(), 0.7f);
  EXPECT_EQ(state.PrimitiveCount(), 0u);
  EXPECT_EQ(state.PrimitiveBudget(), 32767u);
  EXPECT_EQ(state.AlphaTextureFormat(), 0u);
  EXPECT_FALSE(state.DriverQuirk());
  {
    DeviceScene scene(8, 8);
    // Scoped so that this scene is gone before the hook below changes the profile.
    EXPECT_EQ(state.Attach(nullptr, scene.Device()), 1);
    EXPECT_EQ(state.TexturePool(), dev::kPoolVideo);
  }
  dev::DeviceTestHook hook;
  // With the caps set to zero, Attach falls back to the system pool.
  hook.Profile().devCaps = 0;
  DeviceScene scene(8, 8);
  CDevice3D other;
  other.Attach(nullptr, scene.Device());
  EXPECT_EQ(other.TexturePool(), dev::kPoolSystem);
}

TEST(CDevice3D, BuffersNeedFourTimesTheirSizeFree) {
  constexpr uint32_t kBytes = 1000;
  // 4000 bytes free is exactly four times the buffer size and is accepted; 3999 is refused.
  for (uint32_t available : {4 * kBytes, 4 * kBytes - 1}) {
    SCOPED_TRACE(available);
    dev::DeviceTestHook hook;
    hook.Profile().systemPoolBytes = available;
    DeviceScene scene(8, 8);
    CDevice3D state;
    state.Attach(nullptr, scene.Device());
    dev::SoftBuffer* vb = state.NewVertexBuffer(kBytes, 264);
    EXPECT_EQ(vb != nullptr, available == 4 * kBytes);
    if (vb != nullptr) {
      EXPECT_EQ(vb->Format(), 264u);
      EXPECT_EQ(vb->Length(), kBytes);
      vb->Release();
    }
    dev::SoftBuffer* ib = state.NewIndexBuffer(kBytes);
    EXPECT_EQ(ib != nullptr, available == 4 * kBytes);
    if (ib != nullptr) {
      EXPECT_EQ(ib->Format(), dev::kFormatIndex16);
      ib->Release();
    }
  }
  DeviceScene scene(8, 8);
  CDevice3D state;
  state.Attach(nullptr, scene.Device());
  // The device refuses format 2, so NewVertexBuffer returns null.
  EXPECT_EQ(state.NewVertexBuffer(64, 2), nullptr);  // a format the device refuses
  dev::DeviceTestHook hook;
  // A forced failure of the device's create call also gives null.
  hook.Fail(dev::DeviceCall::kCreateIndexBuffer);
  EXPECT_EQ(state.NewIndexBuffer(64), nullptr);
}

class BudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const float c = ColourBits(0xFFFFFFFF);
    // Four vertices with a 16-byte stride: x, y, z, and the colour's bits stored as a float.
    scene_.Device()->SetStreamSource(
        0, scene_.Vertices({-1, -1, 0.5f, c, 1, -1, 0.5f, c, 1, 1, 0.5f, c, -1, 1, 0.5f, c}, 64),
        16);
    scene_.Device()->SetIndices(scene_.Indices({0, 1, 2, 0, 2, 3}));
    state_.Attach(nullptr, scene_.Device());
    // The scene is begun here so each draw reaches the device.
    ASSERT_EQ(scene_.Device()->BeginScene(), dev::kOk);
  }
  DeviceScene scene_{8, 8};
  CDevice3D state_;
};

TEST_F(BudgetTest, RefusesOnceTheFrameReachesTheBudget) {
  state_.SetPrimitiveBudget(100);
  // 45 draws of 2 primitives each make 90.
  for (int i = 0; i < 45; ++i) ASSERT_EQ(state_.DrawIndexed(4, 0, 0, 4, 0, 2), 1);
  EXPECT_EQ(state_.PrimitiveCount(), 90u);
  // A draw of 10 would reach the budget of 100, so it is refused; the count still rises to 100
  // while the device stays at 90.
  EXPECT_EQ(state_.DrawIndexed(4, 0, 0, 4, 0, 10), 0);
  EXPECT_EQ(state_.PrimitiveCount(), 100u);
  EXPECT_EQ(state_.DrawIndexed(4, 0, 0, 4, 0, 1), 0);
  EXPECT_EQ(state_.Draw(4, 0, 1), 0);
  EXPECT_EQ(scene_.Device()->Counters().primitives, 90u);
  // Resetting the count lets the next frame draw again.
  state_.ResetPrimitiveCount();
  EXPECT_EQ(state_.Draw(4, 0, 1), 1);
  EXPECT_EQ(state_.PrimitiveCount(), 1u);
}

TEST_F(BudgetTest, TheQuirkDriverGetsTheEndOfTheRangeAsVertexCount) {
  scene_.Device()->EnableDrawLog(true);
  // Only the exact name switches the quirk on; the same name with a trailing space switches it
  // off.
  state_.CheckDriverQuirk("D3DM BVS Driver");
  EXPECT_TRUE(state_.DriverQuirk());
  // With the quirk, the device gets 3 as the vertex count, the third and fourth arguments summed;
  // without it, it gets the fourth argument, 2.
  EXPECT_EQ(state_.DrawIndexed(4, 0, 1, 2, 3, 1), 1);
  state_.CheckDriverQuirk("D3DM BVS Driver ");
  EXPECT_FALSE(state_.DriverQuirk());
  EXPECT_EQ(state_.DrawIndexed(4, 0, 1, 2, 3, 1), 1);
  ASSERT_EQ(scene_.Device()->DrawLog().size(), 2u);
  EXPECT_EQ(scene_.Device()->DrawLog()[0].vertexCount, 3u);
  EXPECT_EQ(scene_.Device()->DrawLog()[1].vertexCount, 2u);
}

TEST(CDevice3D, MaterialRecordsBecomeDeviceMaterials) {
  relief3d::MaterialRecord a{0x80FF8000, 5, 1, {}};
  relief3d::MaterialRecord b = a;
  b.padding[0] = 7;
  // The padding takes no part in equality, while any change to colour, specularTenths or flags
  // does.
  EXPECT_TRUE(a == b);
  // The unary plus turns each captureless lambda into a function pointer, so the initializer list
  // has a single type.
  for (auto change : {+[](relief3d::MaterialRecord& r) { r.colour ^= 1; },
                      +[](relief3d::MaterialRecord& r) { ++r.specularTenths; },
                      +[](relief3d::MaterialRecord& r) { ++r.flags; }}) {
    relief3d::MaterialRecord c = a;
    change(c);
    EXPECT_FALSE(c == a);
  }
  DeviceScene scene(8, 8);
  scene.Device()->EnableDrawLog(true);
  CDevice3D state;
  state.Attach(nullptr, scene.Device());
  state.SetMaterialRecord(a);
  const float c = ColourBits(0xFFFFFFFF);
  scene.Device()->SetStreamSource(0, scene.Vertices({0, 0, 0.5f, c, 1, 0, 0.5f, c, 0, 1, 0.5f, c}, 64), 16);
  scene.Device()->BeginScene();
  ASSERT_EQ(state.Draw(4, 0, 1), 1);
  const dev::Material& m = scene.Device()->DrawLog().at(0).material;
  // Diffuse is each channel scaled by the 0.3 factor: red 0xFF gives 0.3 and green 0x80 gives
  // 128/255 × 0.3. Ambient uses 0.7, specular 5 tenths becomes 0.5, and diffuse alpha is 0
  // although the colour's top byte is 0x80.
  EXPECT_FLOAT_EQ(m.diffuse.r, 0.3f);
  EXPECT_FLOAT_EQ(m.diffuse.g, 128 / 255.0f * 0.3f);
  EXPECT_FLOAT_EQ(m.ambient.r, 0.7f);
  EXPECT_FLOAT_EQ(m.ambient.b, 0.0f);
  EXPECT_FLOAT_EQ(m.specular.r, 0.5f);
  EXPECT_EQ(m.diffuse.a, 0.0f);
  EXPECT_EQ(m.power, 1.0f);
}

TEST(CDevice3D, BufferAndSurfaceLocksUnlockAtScopeEnd) {
  DeviceScene scene(8, 8);
  dev::SoftBuffer* vb = nullptr;
  ASSERT_EQ(scene.Device()->CreateVertexBuffer(64, 0, 0, 1, &vb), dev::kOk);
  {
    relief3d::CBufferLock lock;
    void* first = lock.Lock(vb, 0, 16, 0);
    ASSERT_NE(first, nullptr);
    // Locking the same range again returns the pointer already held.
    EXPECT_EQ(lock.Lock(vb, 0, 16, 0), first);
    // Another range of the same buffer is a fresh lock, not the held pointer.
    EXPECT_EQ(lock.Lock(vb, 32, 16, 0), static_cast<const void*>(vb->Data() + 32));
  }
  void* p = nullptr;
  // This lock succeeds only because the guard released its lock when its scope ended.
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), dev::kOk);  // unlocked by the guard's end
  vb->Unlock();
  {
    dev::DeviceTestHook hook;
    hook.Fail(dev::DeviceCall::kLockBuffer);
    relief3d::CBufferLock lock;
    EXPECT_EQ(lock.Lock(vb, 0, 16, 0), nullptr);
  }
  vb->Release();

  dev::SoftSurface* target = nullptr;
  ASSERT_EQ(scene.Device()->GetRenderTarget(&target), dev::kOk);
  {
    relief3d::CSurfaceLock lock;
    ASSERT_TRUE(lock.Lock(target, 0));
    // A pitch of 16 bytes for an 8-pixel-wide target is 2 bytes per pixel.
    EXPECT_EQ(lock.Pitch(), 16);
    // Locking again while holding the lock unlocks the old one first and then succeeds.
    EXPECT_TRUE(lock.Lock(target, 0));  // relocks after unlocking what it held
  }
  dev::LockedRect locked;
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), dev::kOk);
  target->UnlockRect();
  target->Release();
}

TEST(CBackdrop, BuildsTwoColouredQuadsAndReleasesThem) {
  // This count is the baseline; building the backdrop adds two device objects, which are released
  // when it goes out of scope.
  const int64_t live = dev::LiveDeviceObjects();
  DeviceScene scene(8, 8);
  CDevice3D state;
  state.Attach(nullptr, scene.Device());
  const int64_t withDevice = dev::LiveDeviceObjects();
  {
    relief3d::CBackdrop backdrop;
    ASSERT_TRUE(backdrop.Build(state));
    ASSERT_NE(backdrop.Wall(), nullptr);
    EXPECT_EQ(backdrop.Wall()->Format(), 64u);
    EXPECT_EQ(backdrop.Ground()->Length(), 64u);
    float y;
    uint32_t colour;
    // Reads the second vertex's y (16-byte stride, offset 4) from the wall, and the second
    // vertex's colour (offset 12) from the ground.
    std::memcpy(&y, backdrop.Wall()->Data() + 16 + 4, 4);
    std::memcpy(&colour, backdrop.Ground()->Data() + 16 + 12, 4);
    EXPECT_FLOAT_EQ(y, 14.142f);
    EXPECT_EQ(colour, 0x808080u);
    EXPECT_EQ(backdrop.Material().colour, 0xFFFFFFu);
    EXPECT_EQ(backdrop.Material().flags, 1);
    EXPECT_EQ(backdrop.World().m[3][3], 1.0f);
    EXPECT_EQ(dev::LiveDeviceObjects(), withDevice + 2);
  }
  EXPECT_EQ(dev::LiveDeviceObjects(), withDevice);
  // Whether creating or locking fails, Build returns false, leaves no wall and keeps no device
  // objects alive.
  for (dev::DeviceCall failing : {dev::DeviceCall::kCreateVertexBuffer, dev::DeviceCall::kLockBuffer}) {
    dev::DeviceTestHook hook;
    hook.Fail(failing);
    relief3d::CBackdrop backdrop;
    EXPECT_FALSE(backdrop.Build(state));
    EXPECT_EQ(backdrop.Wall(), nullptr);
    EXPECT_EQ(dev::LiveDeviceObjects(), withDevice);
  }
  EXPECT_GE(withDevice, live);
}

}  // namespace
}  // namespace relief3dtest
