/*
 * Builds the backdrop's two vertex buffers on the device from constant vertex tables and releases
 * them; the constructor sets the world matrix and material once, and Build may be called again
 * because it releases first.
 */
#include "relief3d/CBackdrop.h"

#include <cstring>

#include "relief3d/CDevice3D.h"
#include "relief3d/ResourceLocks.h"

namespace relief3d {
namespace {

struct BackdropVertex {
  float x, y, z;
  uint32_t colour;
};
// Ties the vertex layout to the size the device is told about.
static_assert(sizeof(BackdropVertex) == CBackdrop::kVertexBytes);

constexpr BackdropVertex kWall[CBackdrop::kQuadVertices] = {
    {-21.213f, 0.0f, 21.213f, 0xEDFFFF},
    {-21.213f, 14.142f, 21.213f, 0x91A7FF},
    {21.213f, 14.142f, 21.213f, 0x91A7FF},
    {21.213f, 0.0f, 21.213f, 0xEDFFFF},
};
constexpr BackdropVertex kGround[CBackdrop::kQuadVertices] = {
    {-21.213f, -0.21213f, -21.213f, 0x101010},
    {-21.213f, 0.0f, 17.6775f, 0x808080},
    {21.213f, 0.0f, 17.6775f, 0x808080},
    {21.213f, -0.21213f, -21.213f, 0x101010},
};

device::SoftBuffer* Quad(CDevice3D& device, const BackdropVertex (&vertices)[4]) {
  // Four 16-byte vertices: 64 bytes.
  constexpr uint32_t kBytes = sizeof vertices;
  device::SoftBuffer* buffer = device.NewVertexBuffer(kBytes, CBackdrop::kVertexFormatCode);
  if (buffer == nullptr) return nullptr;
  CBufferLock lock;
  void* data = lock.Lock(buffer, 0, kBytes, 0);
  if (data == nullptr) {
    // A buffer that cannot be locked is released so nothing is held on failure.
    buffer->Release();
    return nullptr;
  }
  std::memcpy(data, vertices, kBytes);
  return buffer;
}

}  // namespace

CBackdrop::CBackdrop() {
  MatrixIdentity(m_world);
  m_material.colour = 0xFFFFFF;
  m_material.specularTenths = 0;
  m_material.flags = 1;
}

bool CBackdrop::Build(CDevice3D& device) {
  Release();
  m_wall = Quad(device, kWall);
  // The ground is tried only when the wall exists; m_ground is null after the Release above, so
  // the one check covers both failures.
  if (m_wall != nullptr) m_ground = Quad(device, kGround);
  if (m_ground == nullptr) {
    Release();
    return false;
  }
  return true;
}

void CBackdrop::Release() {
  if (m_ground != nullptr) m_ground->Release();
  if (m_wall != nullptr) m_wall->Release();
  m_ground = nullptr;
  m_wall = nullptr;
}

}  // namespace relief3d
