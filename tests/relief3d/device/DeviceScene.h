// A software device of a given size for the device's tests, with helpers to fill buffers and
// textures and to show the back buffer as a canvas for the golden-image helper.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "relief3d/math/Matrix4.h"
#include "relief3d/device/SoftAdapter.h"
#include "relief3d/device/SoftBuffer.h"
#include "relief3d/device/SoftDevice.h"
#include "relief3d/device/SoftSurface.h"
#include "tests/support/images/GoldenImage.h"

namespace relief3dtest {

namespace dev = relief3d::device;

// Copies the bytes of m.m into d.m, so Matrix4 and DeviceMatrix must store their elements in the
// same order.
inline dev::DeviceMatrix ToDevice(const relief3d::Matrix4& m) {
  dev::DeviceMatrix d;
  std::memcpy(d.m, m.m, sizeof d.m);
  return d;
}

inline dev::DeviceMatrix Identity() {
  relief3d::Matrix4 m;
  relief3d::MatrixIdentity(m);
  return ToDevice(m);
}

class DeviceScene {
 public:
  // Builds a windowed R5G6B5 back buffer that can be locked, with a 24-bit depth and 8-bit stencil
  // buffer when depth is true. A failed CreateDevice becomes a test failure, and the destructor
  // allows for m_device being null.
  DeviceScene(uint32_t width, uint32_t height, bool depth = true) {
    m_adapter = dev::CreateSoftAdapter(dev::kSdkVersion);
    dev::PresentParameters pp;
    pp.backBufferWidth = width;
    pp.backBufferHeight = height;
    pp.backBufferFormat = dev::kFormatR5G6B5;
    pp.windowed = 1;
    pp.enableAutoDepthStencil = depth ? 1 : 0;
    pp.autoDepthStencilFormat = dev::kDepth24S8;
    pp.flags = dev::kPresentLockableBackBuffer;
    EXPECT_EQ(m_adapter->CreateDevice(0, 0, nullptr, 0, &pp, &m_device), dev::kOk);
  }
  // Owned buffers and textures are released before the device that made them, and the adapter
  // last.
  ~DeviceScene() {
    for (dev::DeviceObject* o : m_owned) o->Release();
    if (m_device != nullptr) m_device->Release();
    m_adapter->Release();
  }
  DeviceScene(const DeviceScene&) = delete;
  DeviceScene& operator=(const DeviceScene&) = delete;

  dev::SoftDevice* Device() { return m_device; }

  // A vertex buffer holding the floats (and raw 32-bit colours written as floats' bits).
  dev::SoftBuffer* Vertices(const std::vector<float>& values, uint32_t code) {
    dev::SoftBuffer* vb = nullptr;
    // Four bytes per value: colours ride in the array as float bits made by ColourBits.
    const uint32_t bytes = static_cast<uint32_t>(values.size() * 4);
    EXPECT_EQ(m_device->CreateVertexBuffer(bytes, 0x90, code, dev::kPoolSystem, &vb), dev::kOk);
    void* data = nullptr;
    EXPECT_EQ(vb->Lock(0, bytes, &data, 0), dev::kOk);
    std::memcpy(data, values.data(), bytes);
    vb->Unlock();
    m_owned.push_back(vb);
    return vb;
  }

  dev::SoftBuffer* Indices(const std::vector<uint16_t>& values) {
    dev::SoftBuffer* ib = nullptr;
    const uint32_t bytes = static_cast<uint32_t>(values.size() * 2);
    EXPECT_EQ(m_device->CreateIndexBuffer(bytes, 0x90, dev::kFormatIndex16, dev::kPoolSystem, &ib),
              dev::kOk);
    void* data = nullptr;
    EXPECT_EQ(ib->Lock(0, 0, &data, 0), dev::kOk);
    std::memcpy(data, values.data(), bytes);
    ib->Unlock();
    m_owned.push_back(ib);
    return ib;
  }

  dev::SoftTexture* Texture(uint32_t w, uint32_t h, uint32_t format,
                            const std::vector<uint16_t>& pixels) {
    dev::SoftTexture* t = nullptr;
    // Makes a single level. std::copy writes every given value into level 0, so pixels must hold
    // no more than w×h values.
    EXPECT_EQ(m_device->CreateTexture(w, h, 1, 0, format, dev::kPoolVideo, &t), dev::kOk);
    std::copy(pixels.begin(), pixels.end(), t->Level(0)->Pixels());
    m_owned.push_back(t);
    return t;
  }

  // The back buffer as a canvas (no copy) for the golden-image helper.
  GraphicsCanvas Canvas() {
    // The stride is in pixels and equals the width, matching the packed rows that Pixels() reads.
    GraphicsCanvas c{};
    dev::SoftSurface* bb = m_device->BackBuffer();
    c.pixels = bb->Pixels();
    c.stride = static_cast<int32_t>(bb->Width());
    c.width = static_cast<int32_t>(bb->Width());
    c.height = static_cast<int32_t>(bb->Height());
    // The masks describe R5G6B5: 5 bits of red, 6 of green and 5 of blue.
    c.redMask = 0xF800;
    c.greenMask = 0x07E0;
    c.blueMask = 0x001F;
    return c;
  }

  std::vector<uint16_t> Pixels() {
    dev::SoftSurface* bb = m_device->BackBuffer();
    // Copies Width×Height pixels, so a test can compare frames from scenes that are already
    // destroyed.
    return std::vector<uint16_t>(bb->Pixels(), bb->Pixels() + bb->Width() * bb->Height());
  }

#ifdef RELIEF3D_DEVICE_GOLDEN_DIR
  ::testing::AssertionResult Golden(const char* name) {
    GraphicsCanvas c = Canvas();
    const std::string path = std::string(RELIEF3D_DEVICE_GOLDEN_DIR) + name;
    // The path is widened one char at a time, so only ASCII names come through unchanged.
    return testsupport::MatchesGolden(&c, std::u16string(path.begin(), path.end()));
  }
#endif

 private:
  dev::SoftAdapter* m_adapter = nullptr;
  dev::SoftDevice* m_device = nullptr;
  std::vector<dev::DeviceObject*> m_owned;
};

// Puts a 32-bit ARGB colour into a float's bits so it can sit in a vertex array of floats. The
// result is only stored and copied, never used as a number.
inline float ColourBits(uint32_t argb) {
  float f;
  std::memcpy(&f, &argb, 4);
  return f;
}

}  // namespace relief3dtest
