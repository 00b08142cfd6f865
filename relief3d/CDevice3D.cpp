/*
 * Wraps the 3D device for the renderer: it chooses the texture pool, creates buffers only when the
 * pool has room, turns material records into device materials and charges draws against a
 * per-frame primitive budget that ResetPrimitiveCount clears. Each call that needs the device
 * returns null, 0 or nothing until Attach gives it one.
 */
#include "relief3d/CDevice3D.h"

#include <cstring>

#include "relief3d/ResourceLocks.h"
#include "relief3d/TextureFormats.h"

namespace relief3d {
namespace {
constexpr std::string_view kQuirkDriver = "D3DM BVS Driver";
}  // namespace

int CDevice3D::Attach(IModelDatabase* database, device::SoftDevice* device) {
  m_database = database;
  m_device = device;
  device::DeviceCaps caps;
  // A null device or a failed caps query leaves the pool as it was, so Attach(database, nullptr)
  // keeps the last choice.
  if (m_device != nullptr && !device::Failed(m_device->GetDeviceCaps(&caps))) {
    m_texturePool = (caps.devCaps & device::kDevCapsTextureVideoMemory) != 0
                        ? device::kPoolVideo
                        : device::kPoolSystem;
  }
  return 1;
}

device::SoftBuffer* CDevice3D::NewVertexBuffer(uint32_t bytes, uint32_t vertexFormatCode) {
  if (m_device == nullptr) return nullptr;
  // The product is 64-bit, so a huge size cannot wrap; a 100000-byte buffer needs 400000 bytes
  // free.
  if (m_device->GetAvailablePoolMem(kBufferPool) < kFreeMemoryFactor * bytes) return nullptr;
  device::SoftBuffer* buffer = nullptr;
  if (device::Failed(m_device->CreateVertexBuffer(bytes, kBufferUsage, vertexFormatCode,
                                                  kBufferPool, &buffer))) {
    return nullptr;
  }
  return buffer;
}

device::SoftBuffer* CDevice3D::NewIndexBuffer(uint32_t bytes) {
  if (m_device == nullptr) return nullptr;
  if (m_device->GetAvailablePoolMem(kBufferPool) < kFreeMemoryFactor * bytes) return nullptr;
  device::SoftBuffer* buffer = nullptr;
  if (device::Failed(m_device->CreateIndexBuffer(bytes, kBufferUsage, device::kFormatIndex16,
                                                 kBufferPool, &buffer))) {
    return nullptr;
  }
  return buffer;
}

void CDevice3D::SetMaterialRecord(const MaterialRecord& record) {
  if (m_device == nullptr) return;
  // colour is 0xRRGGBB with the top byte ignored: 0xFF8000 gives r 1, g 128/255, b 0. With the
  // default factors, diffuse is 0.3 of that colour and ambient 0.7, and specularTenths 5 halves it
  // for specular.
  const float r = ((record.colour >> 16) & 0xFF) / 255.0f;
  const float g = ((record.colour >> 8) & 0xFF) / 255.0f;
  const float b = (record.colour & 0xFF) / 255.0f;
  const float specular = record.specularTenths / 10.0f;
  device::Material m;
  m.diffuse = {r * m_diffuseFactor, g * m_diffuseFactor, b * m_diffuseFactor, 0.0f};
  m.ambient = {r * m_ambientFactor, g * m_ambientFactor, b * m_ambientFactor, 0.0f};
  m.specular = {r * specular, g * specular, b * specular, 0.0f};
  m.power = 1.0f;
  m_device->SetMaterial(&m, device::kValueFloat);
}

bool CDevice3D::Budgeted(uint32_t primitiveCount) {
  // Saturates instead of wrapping, so a long frame never comes back under the budget.
  const uint64_t sum = uint64_t{m_primitiveCount} + primitiveCount;
  // With budget 32767 and count 32000, 1000 more make 33000 and return false; later calls stay
  // false until ResetPrimitiveCount.
  m_primitiveCount = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
  return m_primitiveCount < m_primitiveBudget;
}

int CDevice3D::DrawIndexed(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                           uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
  // The budget is charged before the device check, so primitives count even when nothing is drawn.
  if (!Budgeted(primitiveCount) || m_device == nullptr) return 0;
  // That driver reads the vertex count as the end of the range, not its length.
  const uint32_t count = m_driverQuirk != 0 ? minIndex + vertexCount : vertexCount;
  return device::Failed(m_device->DrawIndexedPrimitive(type, baseVertex, minIndex, count,
                                                       startIndex, primitiveCount))
             ? 0
             : 1;
}

int CDevice3D::Draw(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
  if (!Budgeted(primitiveCount) || m_device == nullptr) return 0;
  return device::Failed(m_device->DrawPrimitive(type, startVertex, primitiveCount)) ? 0 : 1;
}

void CDevice3D::CheckDriverQuirk(std::string_view driverName) {
  // Only an exact, full match sets the quirk.
  m_driverQuirk = driverName == kQuirkDriver ? 1 : 0;
}

device::SoftTexture* CDevice3D::CreateTextureFromPixels(uint32_t format, int32_t width,
                                                        int32_t height, const uint8_t* pixels) {
  // A1R5G5B5 is accepted only once it was stored as the alpha format.
  if (format == device::kFormatA1R5G5B5 && m_alphaTextureFormat != device::kFormatA1R5G5B5) {
    return nullptr;
  }
  if (m_device == nullptr || pixels == nullptr || width <= 0 || height <= 0) return nullptr;
  device::SoftTexture* texture = nullptr;
  if (CreateTextureChecked(m_device, width, height, kAllLevels, 0, format, m_texturePool,
                           &texture) != 0) {
    return nullptr;
  }
  bool ok = false;
  device::SoftSurface* image = nullptr;
  device::SoftSurface* level = nullptr;
  if (!device::Failed(m_device->CreateImageSurface(static_cast<uint32_t>(width),
                                                   static_cast<uint32_t>(height), format,
                                                   &image))) {
    CSurfaceLock lock;
    if (lock.Lock(image, 0)) {
      // Source rows are packed at two bytes per pixel, while destination rows step by the lock's
      // pitch, which may be wider.
      const size_t rowBytes = static_cast<size_t>(width) * 2;
      uint8_t* dst = static_cast<uint8_t*>(lock.Bits());
      for (int32_t y = 0; y < height; ++y) {
        std::memcpy(dst + static_cast<size_t>(y) * lock.Pitch(), pixels + y * rowBytes, rowBytes);
      }
      // The image is unlocked here, before CopyRects reads it into level 0.
      lock.Unlock();
      ok = !device::Failed(texture->GetSurfaceLevel(0, &level)) &&
           !device::Failed(m_device->CopyRects(image, nullptr, 0, level, nullptr));
    }
  }
  // Both surfaces are released on every path; the texture survives only if the fill and the copy
  // succeeded.
  if (level != nullptr) level->Release();
  if (image != nullptr) image->Release();
  if (!ok) {
    texture->Release();
    return nullptr;
  }
  return texture;
}

}  // namespace relief3d
