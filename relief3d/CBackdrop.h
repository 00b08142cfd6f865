// The backdrop of the 3D view: a wall and a ground plane as two quads of coloured vertices, with
// an identity world matrix and a white material. The renderer builds it with the device and
// releases it with the device; frames do not draw it.
#pragma once

#include "relief3d/models/MaterialRecord.h"
#include "relief3d/math/Matrix4.h"
#include "relief3d/device/SoftBuffer.h"

namespace relief3d {

class CDevice3D;

class CBackdrop {
 public:
  static constexpr uint32_t kVertexFormatCode = 64;  // position, diffuse colour
  static constexpr uint32_t kVertexBytes = 16;
  static constexpr uint32_t kQuadVertices = 4;

  CBackdrop();
  ~CBackdrop() { Release(); }
  CBackdrop(const CBackdrop&) = delete;
  CBackdrop& operator=(const CBackdrop&) = delete;

  // False, with nothing held, when a buffer cannot be made or filled.
  bool Build(CDevice3D& device);
  // Releases the buffers in the reverse order of creation.
  void Release();

  device::SoftBuffer* Wall() const { return m_wall; }
  device::SoftBuffer* Ground() const { return m_ground; }
  const Matrix4& World() const { return m_world; }
  const MaterialRecord& Material() const { return m_material; }

 private:
  device::SoftBuffer* m_wall = nullptr;
  device::SoftBuffer* m_ground = nullptr;
  Matrix4 m_world;
  MaterialRecord m_material;
};

}  // namespace relief3d
