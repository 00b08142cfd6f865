// The renderer's device state: what it allocates on the 3D device apart from the device itself.
// It holds the model database and the device (neither owned), the material factors, the
// per-frame primitive budget with its counter, the alpha texture format, the texture pool and
// the indexed-draw quirk of one driver. Buffers it creates belong to the caller.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "relief3d/models/MaterialRecord.h"
#include "relief3d/math/Matrix4.h"
#include "relief3d/device/SoftBuffer.h"
#include "relief3d/device/SoftDevice.h"
#include "relief3d/device/SoftSurface.h"

namespace relief3d {

class IModelDatabase;

// Both lay a matrix out as rows of four floats.
inline device::DeviceMatrix ToDeviceMatrix(const Matrix4& m) {
  device::DeviceMatrix d;
  static_assert(sizeof d.m == sizeof m.m);
  std::memcpy(d.m, m.m, sizeof d.m);
  return d;
}

class CDevice3D {
 public:
  static constexpr uint32_t kDefaultBudget = 32767;
  static constexpr uint32_t kBufferUsage = 0x90;
  static constexpr uint32_t kBufferPool = device::kPoolSystem;
  // A buffer is made only while four times its size is free.
  static constexpr uint64_t kFreeMemoryFactor = 4;

  // 1; reads the device's capabilities for the texture pool.
  int Attach(IModelDatabase* database, device::SoftDevice* device);

  device::SoftBuffer* NewVertexBuffer(uint32_t bytes, uint32_t vertexFormatCode);
  device::SoftBuffer* NewIndexBuffer(uint32_t bytes);
  void SetMaterialRecord(const MaterialRecord& record);

  // 1 when drawn; 0 when the frame's budget is spent (the primitives still count) or the device
  // refused.
  int DrawIndexed(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                  uint32_t startIndex, uint32_t primitiveCount);
  int Draw(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
  void ResetPrimitiveCount() { m_primitiveCount = 0; }
  void CheckDriverQuirk(std::string_view driverName);

  // A texture of level 0 filled from height rows of width × 2 bytes; null on any failure.
  device::SoftTexture* CreateTextureFromPixels(uint32_t format, int32_t width, int32_t height,
                                               const uint8_t* pixels);

  IModelDatabase* Database() const { return m_database; }
  device::SoftDevice* Device() const { return m_device; }
  float DiffuseFactor() const { return m_diffuseFactor; }
  float AmbientFactor() const { return m_ambientFactor; }
  uint32_t PrimitiveCount() const { return m_primitiveCount; }
  uint32_t PrimitiveBudget() const { return m_primitiveBudget; }
  void SetPrimitiveBudget(uint32_t budget) { m_primitiveBudget = budget; }
  uint32_t AlphaTextureFormat() const { return m_alphaTextureFormat; }
  void SetAlphaTextureFormat(uint32_t format) { m_alphaTextureFormat = format; }
  uint32_t TexturePool() const { return m_texturePool; }
  bool DriverQuirk() const { return m_driverQuirk != 0; }

 private:
  bool Budgeted(uint32_t primitiveCount);

  IModelDatabase* m_database = nullptr;
  device::SoftDevice* m_device = nullptr;
  float m_diffuseFactor = 0.3f;
  float m_ambientFactor = 0.7f;
  uint32_t m_primitiveCount = 0;
  uint32_t m_primitiveBudget = kDefaultBudget;
  uint32_t m_alphaTextureFormat = 0;
  // System memory until the device says textures may live in video memory.
  uint32_t m_texturePool = device::kPoolSystem;
  uint8_t m_driverQuirk = 0;
};

}  // namespace relief3d
