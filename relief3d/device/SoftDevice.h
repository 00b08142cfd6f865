// The software 3D device: the calls and states of the mobile platform's 3D device that the
// library uses, and nothing more. Calls outside that subset, calls out of order (drawing outside
// a scene), ranges past a buffer and unknown states are refused with kErrInvalidCall and leave the
// device as it was. The device owns its back buffer (the render target) and a float depth buffer;
// it holds references to the texture, stream source and indices set on it.
#pragma once

#include <cstdint>
#include <vector>

#include "relief3d/device/DeviceCounters.h"
#include "relief3d/device/DeviceObject.h"
#include "relief3d/device/DeviceTypes.h"
#include "relief3d/device/Pipeline.h"

namespace relief3d::device {

class PoolLedger;
class SoftAdapter;
class SoftBuffer;
class SoftSurface;
class SoftTexture;

class SoftDevice : public DeviceObject {
 public:
  SoftDevice(SoftAdapter* adapter, const CreationParameters& creation,
             const PresentParameters& present, bool lockableBackBuffer);
  ~SoftDevice() override;

  // Only a null rectangle list: the whole viewport is cleared. colour is 0x00RRGGBB.
  Result Clear(uint32_t rectCount, const void* rects, uint32_t flags, uint32_t colour, float z,
               uint32_t stencil);
  uint32_t GetAvailablePoolMem(uint32_t pool);
  Result GetViewport(Viewport* viewport);
  // The viewport must lie within the render target.
  Result SetViewport(const Viewport* viewport);
  Result GetDisplayMode(DisplayMode* mode);
  Result GetDeviceCaps(DeviceCaps* caps);
  Result GetCreationParameters(CreationParameters* params);
  Result GetDirect3D(SoftAdapter** adapter);

  Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t formatCode, uint32_t pool,
                            SoftBuffer** buffer);
  Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, uint32_t pool,
                           SoftBuffer** buffer);
  // levels 0 makes the whole chain down to 1 × 1.
  Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       uint32_t format, uint32_t pool, SoftTexture** texture);
  Result CreateImageSurface(uint32_t width, uint32_t height, uint32_t format,
                            SoftSurface** surface);
  // Whole surfaces only (no rectangles, no points): the common top-left area of one format.
  Result CopyRects(SoftSurface* source, const void* rects, uint32_t rectCount,
                   SoftSurface* destination, const void* points);
  Result GetRenderTarget(SoftSurface** surface);

  Result BeginScene();
  Result EndScene();
  Result SetTransform(uint32_t state, const DeviceMatrix* matrix, uint32_t valueFormat);
  Result SetMaterial(const Material* material, uint32_t valueFormat);
  Result SetLight(uint32_t index, const Light* light, uint32_t valueFormat);
  Result LightEnable(uint32_t index, int32_t enable);
  Result SetRenderState(uint32_t state, uint32_t value);
  Result GetRenderState(uint32_t state, uint32_t* value);
  Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  Result SetTexture(uint32_t stage, SoftTexture* texture);
  // The rank of the draws that follow (Pipeline.h: PipelineState::drawRank). A caller that
  // draws nearest first ranks its draws: from the first ranked draw until the depth is cleared
  // whole the device keeps the ranks and leaves out what lies behind its depth tiles (draws
  // before it come before every ranked one). Drawn in any other order there is little behind,
  // and the device spends nothing on either.
  void SetDrawRank(uint32_t rank);
  Result SetStreamSource(uint32_t stream, SoftBuffer* buffer, uint32_t stride);
  Result SetIndices(SoftBuffer* buffer);
  Result DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
  Result DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);

  // Test and benchmark access.
  const DeviceCounters& Counters() const { return m_counters; }
  void EnableDrawLog(bool on) { m_logging = on; }
  const std::vector<DrawLogEntry>& DrawLog() const { return m_drawLog; }
  SoftSurface* BackBuffer() const { return m_backBuffer; }
  const PresentParameters& Presentation() const { return m_present; }

 private:
  Result Refuse();
  bool CheckDraw(uint32_t type, uint32_t primitiveCount, uint32_t* vertexCount);
  void Log(uint32_t type, bool indexed, uint32_t first, uint32_t primitiveCount,
           uint32_t vertexCount);
  PipelineTarget Target();
  // Draws `count` triangles of the source's vertices, their places prepared, corners(i, c)
  // giving the i-th's vertices (false: dropped).
  template <class Corners>
  void DrawTriangles(const VertexSource& source, uint32_t count, Corners&& corners);

  SoftAdapter* m_adapter;
  PoolLedger* m_ledger;
  CreationParameters m_creation;
  PresentParameters m_present;
  DeviceCaps m_caps;
  SoftSurface* m_backBuffer;
  std::vector<float> m_depth;  // empty without a depth buffer
  DepthTiles m_depthTiles;     // the depth buffer's farthest depth by tile (bounds, while
                               // ranking; never too near, as depths only fall between clears)
  std::vector<uint64_t> m_depthRanks;  // the order of the triangle that set each depth
                                       // (Pipeline::Triangle), while ranking
  bool m_ranking = false;              // a ranked draw came since the depth was cleared
  // A triangle's order (Pipeline::Triangle) is its epoch (16 bits: whole depth clears while
  // ranking, counted), its draw's rank (32) and its serial (16: triangles drawn in the epoch).
  static constexpr int kSerialBits = 16;
  static constexpr uint32_t kLastSerial = (1u << kSerialBits) - 1;
  uint32_t m_serial = 0;
  uint16_t m_epoch = 1;                // 0: the orders the buffer was made with
  std::vector<uint32_t> m_facingAway;  // a draw's triangles with parts facing away
  bool m_inScene = false;
  PipelineState m_state;
  Pipeline m_pipeline;
  SoftTexture* m_texture = nullptr;
  SoftBuffer* m_stream = nullptr;
  uint32_t m_streamStride = 0;
  SoftBuffer* m_indices = nullptr;
  DeviceCounters m_counters;
  bool m_logging = false;
  std::vector<DrawLogEntry> m_drawLog;
};

}  // namespace relief3d::device
