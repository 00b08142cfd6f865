/*
 * Implements the software device as a layer of checked state in front of a Pipeline. Set calls
 * validate their arguments, then store them in the pipeline state or take references on buffers
 * and textures. Create calls charge the pool ledger before constructing each object. The two Draw
 * calls check the scene, the stream and their ranges, prepare vertex places, and then feed
 * triangles one at a time to the pipeline. Nearly every call first bumps the call counter, and
 * refusals go through Refuse, which also counts them. Clear and DrawTriangles keep each triangle's
 * depth order, built from an epoch, a draw rank and a serial, in step.
 */
#include "relief3d/device/SoftDevice.h"

#include <algorithm>
#include <cmath>

#include "relief3d/device/AdapterProfile.h"
#include "relief3d/device/PoolLedger.h"
#include "relief3d/device/SoftAdapter.h"
#include "relief3d/device/SoftBuffer.h"
#include "relief3d/device/SoftSurface.h"

namespace relief3d::device {
namespace {

void Identity(DeviceMatrix& m) {
  m = DeviceMatrix();
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
}

// Pool codes above kPoolManaged are refused by every Create call that takes a pool.
bool ValidPool(uint32_t pool) { return pool <= kPoolManaged; }

// The accepted texture formats come from the current adapter profile's list, so they change with
// the profile in use.
bool TextureFormat(uint32_t format) {
  const auto& formats = DeviceTestHook::Current().textureFormats;
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Counts mip levels from the longer side, halving down to 1. For 256 × 64, the sides 256, 128, …,
// 2 each add one to the starting level, giving 9.
uint32_t FullChain(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
  return levels;
}

// Clearing the lowest set bit leaves zero only when one bit is set: 8 & 7 is 0, but 6 & 5 is 4.
// Zero is excluded explicitly.
bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Vertices a draw of primitiveCount primitives reads.
uint64_t VerticesOf(uint32_t type, uint32_t primitiveCount) {
  // Lists use three vertices per triangle, while strips and fans share two, so 4 strip triangles
  // read 6 vertices. The 64-bit product stays exact until CheckDraw narrows it.
  return type == kTriangleList ? uint64_t{primitiveCount} * 3 : uint64_t{primitiveCount} + 2;
}

// Corners of triangle i of a list, strip or fan, as positions in the call's vertex sequence.
void Corners(uint32_t type, uint32_t i, uint32_t out[3]) {
  // List triangle 2 uses positions 6, 7, 8. Strip triangle 1 uses 2, 1, 3. Every fan triangle
  // starts at position 0.
  if (type == kTriangleList) {
    out[0] = 3 * i, out[1] = 3 * i + 1, out[2] = 3 * i + 2;
  } else if (type == kTriangleStrip) {
    // Every second triangle of a strip swaps its first two corners to keep the winding.
    if (i % 2 == 0) out[0] = i, out[1] = i + 1;
    else out[0] = i + 1, out[1] = i;
    out[2] = i + 2;
  } else {
    out[0] = 0, out[1] = i + 1, out[2] = i + 2;
  }
}

}  // namespace

// Takes a reference on the adapter and creates the device's own ledger, sized from the current
// adapter profile. The back buffer is an R5G6B5 surface placed in that ledger's video pool.
SoftDevice::SoftDevice(SoftAdapter* adapter, const CreationParameters& creation,
                       const PresentParameters& present, bool lockableBackBuffer)
    : m_adapter(adapter), m_creation(creation), m_present(present), m_caps(ProfileCaps()) {
  m_adapter->AddRef();
  const AdapterProfile& profile = DeviceTestHook::Current();
  m_ledger = new PoolLedger(profile.videoPoolBytes, profile.systemPoolBytes);
  m_backBuffer = new SoftSurface(present.backBufferWidth, present.backBufferHeight,
                                 kFormatR5G6B5, lockableBackBuffer, nullptr, m_ledger,
                                 kPoolVideo);
  // A depth buffer exists only when auto depth-stencil is requested. Depths and tiles start at 1.0
  // and every rank at 0. The size is multiplied in size_t so a large back buffer cannot overflow
  // 32 bits.
  if (present.enableAutoDepthStencil != 0) {
    m_depth.assign(static_cast<size_t>(present.backBufferWidth) * present.backBufferHeight, 1.0f);
    m_depthTiles.Reset(present.backBufferWidth, present.backBufferHeight, 1.0f);
    m_depthRanks.assign(m_depth.size(), 0);
    m_serial = 0;
    m_epoch = 1;
  }
  // Identity transforms and a full-size viewport let drawing start without any SetTransform or
  // SetViewport call.
  Identity(m_state.world);
  Identity(m_state.view);
  Identity(m_state.projection);
  m_state.viewport.width = present.backBufferWidth;
  m_state.viewport.height = present.backBufferHeight;
}

// Drops the references taken by SetTexture, SetStreamSource, SetIndices and the constructor.
SoftDevice::~SoftDevice() {
  if (m_texture != nullptr) m_texture->Release();
  if (m_stream != nullptr) m_stream->Release();
  if (m_indices != nullptr) m_indices->Release();
  m_backBuffer->Release();
  m_ledger->Release();
  m_adapter->Release();
}

// Each refusal by the device's calls passes through here, so the refused-call counter matches the
// kErrInvalidCall results returned.
Result SoftDevice::Refuse() {
  ++m_counters.refusedCalls;
  return kErrInvalidCall;
}

// Without a depth buffer the pipeline gets no depth at all. Tiles and ranks are handed over only
// while ranking, so unranked draws do no tile or rank work.
PipelineTarget SoftDevice::Target() {
  PipelineTarget t;
  t.colour = m_backBuffer;
  t.depth = m_depth.empty() ? nullptr : m_depth.data();
  t.depthTiles = m_depth.empty() || !m_ranking ? nullptr : &m_depthTiles;
  t.depthRanks = m_depth.empty() || !m_ranking ? nullptr : m_depthRanks.data();
  return t;
}

Result SoftDevice::Clear(uint32_t rectCount, const void* rects, uint32_t flags, uint32_t colour,
                         float z, uint32_t /*stencil*/) {
  ++m_counters.calls;
  // Rectangles, unknown flags, a depth clear without a depth buffer, and a z outside 0..1 are all
  // refused; the negated range test also refuses NaN.
  if (rectCount != 0 || rects != nullptr || (flags & ~(kClearTarget | kClearDepth)) != 0 ||
      ((flags & kClearDepth) != 0 && m_depth.empty()) || !(z >= 0.0f && z <= 1.0f) ||
      DeviceTestHook::Fails(DeviceCall::kClear)) {
    return Refuse();
  }
  const Viewport& vp = m_state.viewport;
  const uint16_t pixel = PixelFromRgb(colour);
  const uint32_t width = m_backBuffer->Width();
  // Only the viewport's rows and columns are filled. Row offsets use the back buffer width, which
  // the depth buffer shares, computed in size_t.
  for (uint32_t y = vp.y; y < vp.y + vp.height; ++y) {
    const size_t from = size_t{y} * width + vp.x;
    if (flags & kClearTarget) std::fill_n(m_backBuffer->Pixels() + from, vp.width, pixel);
    if (flags & kClearDepth) std::fill_n(m_depth.data() + from, vp.width, z);
  }
  // Ranks are kept again from the next ranked draw; the pixels cleared hold the lowest. A
  // whole clear starts a new epoch instead of writing them: every order of an epoch is above
  // those of the epochs before (DrawTriangles).
  const bool whole = vp.width == m_backBuffer->Width() && vp.height == m_backBuffer->Height();
  // Ranks matter only while ranking. A partial clear zeroes the viewport's ranks directly. A whole
  // clear only advances the epoch unless it wraps: epoch 65535 becomes 0, so all ranks are zeroed
  // and the epoch restarts at 1, keeping 0 below every new order.
  if ((flags & kClearDepth) != 0 && m_ranking) {
    if (!whole) {
      for (uint32_t y = vp.y; y < vp.y + vp.height; ++y) {
        std::fill_n(m_depthRanks.data() + size_t{y} * width + vp.x, vp.width, uint64_t{0});
      }
    } else if (++m_epoch == 0) {
      std::fill(m_depthRanks.begin(), m_depthRanks.end(), uint64_t{0});
      m_epoch = 1;
    }
  }
  // A whole depth clear ends ranking and restarts the serial, so the next ranked draw begins a
  // fresh sequence. A partial clear keeps both.
  if ((flags & kClearDepth) != 0 && whole) {
    m_ranking = false;
    m_serial = 0;
  }
  // The tile bounds are inclusive corners computed in 64 bits, so x + width - 1 cannot wrap. A
  // zero-sized viewport has no last row or column, so it is skipped.
  if ((flags & kClearDepth) != 0 && vp.width != 0 && vp.height != 0) {
    m_depthTiles.Cleared(vp.x, vp.y, int64_t{vp.x} + vp.width - 1, int64_t{vp.y} + vp.height - 1,
                         z);
  }
  return kOk;
}

uint32_t SoftDevice::GetAvailablePoolMem(uint32_t pool) {
  ++m_counters.calls;
  return m_ledger->Available(pool);
}

Result SoftDevice::GetViewport(Viewport* viewport) {
  ++m_counters.calls;
  if (viewport == nullptr || DeviceTestHook::Fails(DeviceCall::kGetViewport)) return Refuse();
  *viewport = m_state.viewport;
  return kOk;
}

Result SoftDevice::SetViewport(const Viewport* viewport) {
  ++m_counters.calls;
  if (viewport == nullptr || DeviceTestHook::Fails(DeviceCall::kSetViewport)) return Refuse();
  const Viewport& v = *viewport;
  // Sums are taken in 64 bits so x + width cannot wrap past the check. The negated z tests also
  // refuse NaN bounds, and minZ may equal maxZ.
  if (v.width == 0 || v.height == 0 || uint64_t{v.x} + v.width > m_backBuffer->Width() ||
      uint64_t{v.y} + v.height > m_backBuffer->Height() || !(v.minZ >= 0.0f) ||
      !(v.maxZ <= 1.0f) || !(v.minZ <= v.maxZ)) {
    return Refuse();
  }
  m_state.viewport = v;
  return kOk;
}

Result SoftDevice::GetDisplayMode(DisplayMode* mode) {
  ++m_counters.calls;
  if (mode == nullptr || DeviceTestHook::Fails(DeviceCall::kGetDisplayMode)) return Refuse();
  // The mode mirrors the back buffer's size and R5G6B5 format, with a fixed 60 Hz rate.
  mode->width = m_present.backBufferWidth;
  mode->height = m_present.backBufferHeight;
  mode->refreshRate = 60;
  mode->format = kFormatR5G6B5;
  return kOk;
}

Result SoftDevice::GetDeviceCaps(DeviceCaps* caps) {
  ++m_counters.calls;
  if (caps == nullptr || DeviceTestHook::Fails(DeviceCall::kGetDeviceCaps)) return Refuse();
  *caps = m_caps;
  return kOk;
}

Result SoftDevice::GetCreationParameters(CreationParameters* params) {
  ++m_counters.calls;
  if (params == nullptr) return Refuse();
  *params = m_creation;
  return kOk;
}

Result SoftDevice::GetDirect3D(SoftAdapter** adapter) {
  ++m_counters.calls;
  if (adapter == nullptr) return Refuse();
  // The caller receives a reference of its own and must release it.
  m_adapter->AddRef();
  *adapter = m_adapter;
  return kOk;
}

Result SoftDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t formatCode,
                                      uint32_t pool, SoftBuffer** buffer) {
  ++m_counters.calls;
  if (buffer == nullptr || bytes == 0 || (usage & ~kUsageMask) != 0 ||
      VertexStride(formatCode) == 0 || !ValidPool(pool) ||
      DeviceTestHook::Fails(DeviceCall::kCreateVertexBuffer)) {
    return Refuse();
  }
  // The ledger is charged before the buffer is built. A pool without room yields kErrOutOfMemory,
  // which is not counted as a refusal. The buffer refunds the same byte count when destroyed.
  if (!m_ledger->Charge(pool, bytes)) return kErrOutOfMemory;
  *buffer = new SoftBuffer(bytes, formatCode, m_ledger, pool);
  return kOk;
}

Result SoftDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, uint32_t format,
                                     uint32_t pool, SoftBuffer** buffer) {
  ++m_counters.calls;
  if (buffer == nullptr || bytes == 0 || (usage & ~kUsageMask) != 0 ||
      format != kFormatIndex16 || !ValidPool(pool) ||
      DeviceTestHook::Fails(DeviceCall::kCreateIndexBuffer)) {
    return Refuse();
  }
  if (!m_ledger->Charge(pool, bytes)) return kErrOutOfMemory;
  *buffer = new SoftBuffer(bytes, format, m_ledger, pool);
  return kOk;
}

Result SoftDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                 uint32_t usage, uint32_t format, uint32_t pool,
                                 SoftTexture** texture) {
  ++m_counters.calls;
  if (texture == nullptr || width == 0 || height == 0 || width > m_caps.maxTextureWidth ||
      height > m_caps.maxTextureHeight || (usage & ~kUsageMask) != 0 || !ValidPool(pool) ||
      !TextureFormat(format) || DeviceTestHook::Fails(DeviceCall::kCreateTexture)) {
    return Refuse();
  }
  // Capability bits can further demand power-of-two sides and square textures.
  if ((m_caps.textureCaps & kTexCapsPow2) != 0 && !(PowerOfTwo(width) && PowerOfTwo(height))) {
    return Refuse();
  }
  if ((m_caps.textureCaps & kTexCapsSquareOnly) != 0 && width != height) return Refuse();
  // Without the mipmap capability the chain has one level, so levels 0 means 1 and any request
  // above 1 is refused.
  const uint32_t chain = (m_caps.textureCaps & kTexCapsMipmap) != 0 ? FullChain(width, height) : 1;
  if (levels == 0) levels = chain;
  if (levels > chain) return Refuse();
  // Each level is charged at 2 bytes per texel, with each side halving down to 1. A 4 × 2 texture
  // with 3 levels costs 16 + 4 + 2 = 22 bytes.
  uint64_t bytes = 0;
  for (uint32_t i = 0, w = width, h = height; i < levels; ++i) {
    bytes += uint64_t{w} * h * 2;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  if (!m_ledger->Charge(pool, bytes)) return kErrOutOfMemory;
  *texture = new SoftTexture(width, height, levels, format, m_ledger, pool);
  return kOk;
}

Result SoftDevice::CreateImageSurface(uint32_t width, uint32_t height, uint32_t format,
                                      SoftSurface** surface) {
  ++m_counters.calls;
  // Image surfaces are bounded by the profile's largest target side and accept only two formats.
  // They are always lockable and always charged to the system pool.
  const uint32_t maxSide = DeviceTestHook::Current().maxTargetSide;
  if (surface == nullptr || width == 0 || height == 0 || width > maxSide || height > maxSide ||
      (format != kFormatR5G6B5 && format != kFormatA1R5G5B5) ||
      DeviceTestHook::Fails(DeviceCall::kCreateImageSurface)) {
    return Refuse();
  }
  // Width and height are multiplied in 64 bits before the 2 bytes per pixel are charged.
  if (!m_ledger->Charge(kPoolSystem, uint64_t{width} * height * 2)) return kErrOutOfMemory;
  *surface = new SoftSurface(width, height, format, true, nullptr, m_ledger, kPoolSystem);
  return kOk;
}

Result SoftDevice::CopyRects(SoftSurface* source, const void* rects, uint32_t rectCount,
                             SoftSurface* destination, const void* points) {
  ++m_counters.calls;
  if (source == nullptr || destination == nullptr || rects != nullptr || rectCount != 0 ||
      points != nullptr || source->Format() != destination->Format() ||
      DeviceTestHook::Fails(DeviceCall::kCopyRects)) {
    return Refuse();
  }
  // A surface copied onto itself would not change, so this returns success without touching the
  // pixels.
  if (source == destination) return kOk;
  // Only the common top-left area is copied, row by row, with each surface using its own width as
  // its row pitch. A 100 × 50 source onto an 80 × 60 destination copies 80 × 50.
  const uint32_t w = std::min(source->Width(), destination->Width());
  const uint32_t h = std::min(source->Height(), destination->Height());
  for (uint32_t y = 0; y < h; ++y) {
    std::copy_n(source->Pixels() + size_t{y} * source->Width(), w,
                destination->Pixels() + size_t{y} * destination->Width());
  }
  return kOk;
}

Result SoftDevice::GetRenderTarget(SoftSurface** surface) {
  ++m_counters.calls;
  if (surface == nullptr || DeviceTestHook::Fails(DeviceCall::kGetRenderTarget)) return Refuse();
  m_backBuffer->AddRef();
  *surface = m_backBuffer;
  return kOk;
}

Result SoftDevice::BeginScene() {
  ++m_counters.calls;
  // Scenes do not nest: a second BeginScene is refused until EndScene.
  if (m_inScene || DeviceTestHook::Fails(DeviceCall::kBeginScene)) return Refuse();
  m_inScene = true;
  return kOk;
}

Result SoftDevice::EndScene() {
  ++m_counters.calls;
  if (!m_inScene) return Refuse();
  m_inScene = false;
  return kOk;
}

Result SoftDevice::SetTransform(uint32_t state, const DeviceMatrix* matrix,
                                uint32_t valueFormat) {
  ++m_counters.calls;
  if (matrix == nullptr || valueFormat != kValueFloat ||
      DeviceTestHook::Fails(DeviceCall::kSetTransform)) {
    return Refuse();
  }
  switch (state) {
    case kTransformWorld: m_state.world = *matrix; break;
    case kTransformView: m_state.view = *matrix; break;
    case kTransformProjection: m_state.projection = *matrix; break;
    // An unknown transform state is refused without changing any matrix.
    default: return Refuse();
  }
  return kOk;
}

Result SoftDevice::SetMaterial(const Material* material, uint32_t valueFormat) {
  ++m_counters.calls;
  if (material == nullptr || valueFormat != kValueFloat ||
      DeviceTestHook::Fails(DeviceCall::kSetMaterial)) {
    return Refuse();
  }
  m_state.material = *material;
  return kOk;
}

Result SoftDevice::SetLight(uint32_t index, const Light* light, uint32_t valueFormat) {
  ++m_counters.calls;
  // Only light 0 is supported, and only as a directional light.
  if (light == nullptr || index != 0 || valueFormat != kValueFloat ||
      light->type != kLightDirectional || DeviceTestHook::Fails(DeviceCall::kSetLight)) {
    return Refuse();
  }
  m_state.light = *light;
  return kOk;
}

Result SoftDevice::LightEnable(uint32_t index, int32_t enable) {
  ++m_counters.calls;
  if (index != 0) return Refuse();
  m_state.lightEnabled = enable != 0;
  return kOk;
}

Result SoftDevice::SetRenderState(uint32_t state, uint32_t value) {
  ++m_counters.calls;
  if (DeviceTestHook::Fails(DeviceCall::kSetRenderState)) return Refuse();
  // Both blend factors accept the same four values.
  const auto blend = [](uint32_t v) {
    return v == kBlendZero || v == kBlendOne || v == kBlendSrcAlpha || v == kBlendInvSrcAlpha;
  };
  switch (state) {
    case kStateSrcBlend:
      if (!blend(value)) return Refuse();
      m_state.srcBlend = value;
      return kOk;
    case kStateDestBlend:
      if (!blend(value)) return Refuse();
      m_state.destBlend = value;
      return kOk;
    case kStateCullMode:
      // Any value from kCullNone through kCullCounterClockwise is taken.
      if (value < kCullNone || value > kCullCounterClockwise) return Refuse();
      m_state.cullMode = value;
      return kOk;
    case kStateAlphaBlend: m_state.alphaBlend = value != 0; return kOk;
    case kStateClipping: return kOk;  // clipping is always on: nothing unclipped is drawn
    case kStateLighting: m_state.lighting = value != 0; return kOk;
    // The top byte of the ambient value is dropped.
    case kStateAmbient: m_state.ambient = value & 0xFFFFFF; return kOk;
    case kStateNormalizeNormals: m_state.normalizeNormals = value != 0; return kOk;
    default: return Refuse();
  }
}

Result SoftDevice::GetRenderState(uint32_t state, uint32_t* value) {
  ++m_counters.calls;
  if (value == nullptr) return Refuse();
  switch (state) {
    case kStateSrcBlend: *value = m_state.srcBlend; return kOk;
    case kStateDestBlend: *value = m_state.destBlend; return kOk;
    case kStateCullMode: *value = m_state.cullMode; return kOk;
    case kStateAlphaBlend: *value = m_state.alphaBlend; return kOk;
    // Clipping always reads back as enabled, whatever value was set.
    case kStateClipping: *value = 1; return kOk;
    case kStateLighting: *value = m_state.lighting; return kOk;
    case kStateAmbient: *value = m_state.ambient; return kOk;
    case kStateNormalizeNormals: *value = m_state.normalizeNormals; return kOk;
    default: return Refuse();
  }
}

Result SoftDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  ++m_counters.calls;
  // Both value tests are computed first; the type then decides which applies, the operation test
  // for Op types and the argument test for Arg types.
  const bool op = value >= kOpDisable && value <= kOpModulate;
  const bool arg = value == kArgDiffuse || value == kArgCurrent || value == kArgTexture;
  if (stage != 0) return Refuse();
  switch (type) {
    case kStageColourOp: if (!op) return Refuse(); m_state.colourOp = value; return kOk;
    case kStageColourArg1: if (!arg) return Refuse(); m_state.colourArg1 = value; return kOk;
    case kStageColourArg2: if (!arg) return Refuse(); m_state.colourArg2 = value; return kOk;
    case kStageAlphaOp: if (!op) return Refuse(); m_state.alphaOp = value; return kOk;
    case kStageAlphaArg1: if (!arg) return Refuse(); m_state.alphaArg1 = value; return kOk;
    case kStageAlphaArg2: if (!arg) return Refuse(); m_state.alphaArg2 = value; return kOk;
    default: return Refuse();
  }
}

void SoftDevice::SetDrawRank(uint32_t rank) {
  ++m_counters.calls;
  m_state.drawRank = rank;
  // kLastDrawRank is stored without starting ranking. Any other rank turns ranking on until the
  // depth is cleared whole.
  if (rank != kLastDrawRank) m_ranking = true;
}

Result SoftDevice::SetTexture(uint32_t stage, SoftTexture* texture) {
  ++m_counters.calls;
  if (stage != 0) return Refuse();
  // The new texture is referenced before the old one is released, so rebinding the same texture
  // never drops its last reference. The pipeline state keeps only level 0.
  if (texture != nullptr) texture->AddRef();
  if (m_texture != nullptr) m_texture->Release();
  m_texture = texture;
  m_state.texture = texture != nullptr ? texture->Level(0) : nullptr;
  return kOk;
}

Result SoftDevice::SetStreamSource(uint32_t stream, SoftBuffer* buffer, uint32_t stride) {
  ++m_counters.calls;
  if (stream != 0) return Refuse();
  // An index buffer's format is no vertex format, so VertexStride refuses it here.
  if (buffer != nullptr &&
      (VertexStride(buffer->Format()) == 0 || stride < VertexStride(buffer->Format()))) {
    return Refuse();
  }
  if (buffer != nullptr) buffer->AddRef();
  if (m_stream != nullptr) m_stream->Release();
  m_stream = buffer;
  // The stride may exceed the vertex size, leaving padding between vertices. A bound stream always
  // has a stride of at least 12, and the draws divide by it.
  m_streamStride = stride;
  return kOk;
}

Result SoftDevice::SetIndices(SoftBuffer* buffer) {
  ++m_counters.calls;
  // Only 16-bit index buffers can be bound; null unbinds.
  if (buffer != nullptr && buffer->Format() != kFormatIndex16) return Refuse();
  if (buffer != nullptr) buffer->AddRef();
  if (m_indices != nullptr) m_indices->Release();
  m_indices = buffer;
  return kOk;
}

// Checks shared by both draws: an open scene, a bound stream, 1 to maxPrimitiveCount triangles of
// a known type, and the test hook's consent. The number of vertices or indices read comes back
// through the pointer.
bool SoftDevice::CheckDraw(uint32_t type, uint32_t primitiveCount, uint32_t* vertexCount) {
  if (!m_inScene || m_stream == nullptr || primitiveCount == 0 ||
      primitiveCount > m_caps.maxPrimitiveCount ||
      (type != kTriangleList && type != kTriangleStrip && type != kTriangleFan) ||
      DeviceTestHook::Fails(DeviceCall::kDraw)) {
    return false;
  }
  *vertexCount = static_cast<uint32_t>(VerticesOf(type, primitiveCount));
  return true;
}

void SoftDevice::Log(uint32_t type, bool indexed, uint32_t first, uint32_t primitiveCount,
                     uint32_t vertexCount) {
  // Primitives are counted for every accepted draw, including draws left out as wholly behind. A
  // log entry is added only while logging is on.
  m_counters.primitives += primitiveCount;
  if (!m_logging) return;
  DrawLogEntry e;
  e.type = type;
  e.indexed = indexed;
  e.first = first;
  e.primitiveCount = primitiveCount;
  e.vertexCount = vertexCount;
  e.texture = m_texture;
  e.material = m_state.material;
  e.alphaBlend = m_state.alphaBlend;
  e.lighting = m_state.lighting;
  e.cullMode = m_state.cullMode;
  // The translation is read from row 3 of the world matrix.
  e.worldTranslation = {m_state.world.m[3][0], m_state.world.m[3][1], m_state.world.m[3][2]};
  m_drawLog.push_back(e);
}

template <class Corners>
void SoftDevice::DrawTriangles(const VertexSource& source, uint32_t count, Corners&& corners) {
  const PipelineTarget target = Target();
  // A triangle's order: the epoch, the draw's rank, and its place among the triangles drawn
  // since the depth was cleared whole; at the last place the later ones share it, and go in
  // the order they came in.
  const uint64_t epochAndRank =
      (uint64_t{m_epoch} << (32 + kSerialBits)) | (uint64_t{m_state.drawRank} << kSerialBits);
  // The epoch sits from bit 48 and the rank from bit 16, above the 16-bit serial. So any later
  // epoch orders above every earlier one, and within an epoch a higher rank orders above a lower
  // one.
  const uint32_t serial = m_serial;
  // The serial advances by the draw's count and sticks at kLastSerial. From 65500, a draw of 30
  // ends at 65530, but a draw of 35 or more saturates. Every triangle of that draw, and of later
  // draws until a whole depth clear, then takes 65535.
  m_serial = count < kLastSerial - serial ? serial + count : kLastSerial;
  auto orderOf = [&](uint32_t i) {
    return epochAndRank | (m_serial == kLastSerial ? kLastSerial : serial + i);
  };
  // A draw wholly behind what the depth buffer holds (a building behind the walls in front of
  // it) is left out before its triangles are set up or its vertices lit: each triangle would be
  // left out whole.
  if (m_pipeline.AllBehind(m_state, target)) {
    ++m_counters.drawsBehind;
    return;
  }
  m_pipeline.PrepareShades(m_state, source);
  uint32_t c[3];
  // Faces of a model drawn from both sides: those facing the eye first, and those facing away
  // after them, mostly behind them then and left out before their pixels are read. Each
  // keeps its place in the draw's order, so the pixels are the ones of drawing in that order.
  // Blended faces take their colour from what they cover: they keep the order they came in.
  const bool frontFirst = target.depthRanks != nullptr && m_state.cullMode == kCullNone &&
                          m_state.alphaBlend == 0 && m_serial != kLastSerial;
  // The draw goes in arrival order in one pass without ranks, with culling, with blending, or with
  // a saturated serial. A saturated serial gives all triangles one shared order, so only arrival
  // order can settle them.
  if (!frontFirst) {
    for (uint32_t i = 0; i < count; ++i) {
      if (!corners(i, c)) {
        ++m_counters.droppedTriangles;
        continue;
      }
      m_pipeline.Triangle(m_state, target, c[0], c[1], c[2], orderOf(i), Facing::kAll, m_counters);
    }
    return;
  }
  // Front pass: Triangle draws the parts facing the eye and returns true when parts face away,
  // which records the index. The list is cleared rather than freed, so its capacity carries across
  // draws.
  m_facingAway.clear();
  for (uint32_t i = 0; i < count; ++i) {
    if (!corners(i, c)) {
      ++m_counters.droppedTriangles;
      continue;
    }
    if (m_pipeline.Triangle(m_state, target, c[0], c[1], c[2], orderOf(i), Facing::kFront,
                            m_counters)) {
      m_facingAway.push_back(i);
    }
  }
  // Back pass: the recorded triangles are drawn facing away with their original orders. Their
  // corners were valid in the front pass, so the result of corners is not checked again. Dropped
  // triangles were counted only once.
  for (const uint32_t i : m_facingAway) {
    corners(i, c);
    m_pipeline.Triangle(m_state, target, c[0], c[1], c[2], orderOf(i), Facing::kBack, m_counters);
  }
}

Result SoftDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
  ++m_counters.calls;
  uint32_t vertices = 0;
  if (!CheckDraw(type, primitiveCount, &vertices)) return Refuse();
  // Only whole vertices count: a 100-byte stream with stride 24 holds 4. A bound stream's stride
  // is never zero.
  const uint64_t available = m_stream->Length() / m_streamStride;
  // The 64-bit sum keeps startVertex + vertices from wrapping past the check.
  if (uint64_t{startVertex} + vertices > available) return Refuse();
  VertexSource source;
  source.data = m_stream->Data() + uint64_t{startVertex} * m_streamStride;
  source.stride = m_streamStride;
  source.formatCode = m_stream->Format();
  source.count = vertices;
  // Places are prepared for the whole source window before DrawTriangles, whose corner positions
  // index into that window.
  m_pipeline.PreparePlaces(m_state, source);
  DrawTriangles(source, primitiveCount, [&](uint32_t i, uint32_t c[3]) {
    Corners(type, i, c);
    return true;
  });
  Log(type, false, startVertex, primitiveCount, vertices);
  return kOk;
}

Result SoftDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                        uint32_t vertexCount, uint32_t startIndex,
                                        uint32_t primitiveCount) {
  ++m_counters.calls;
  uint32_t indexCount = 0;
  if (!CheckDraw(type, primitiveCount, &indexCount) || m_indices == nullptr || vertexCount == 0) {
    return Refuse();
  }
  // The index buffer holds Length / 2 16-bit indices, and the call's indices must all lie within
  // it.
  if (uint64_t{startIndex} + indexCount > m_indices->Length() / 2) return Refuse();
  // The vertex window starts at baseVertex + minIndex and may neither begin below vertex 0 nor run
  // past the stream. A baseVertex of -2 with minIndex 1 is refused.
  const int64_t first = int64_t{baseVertex} + minIndex;
  const int64_t available = m_stream->Length() / m_streamStride;
  if (first < 0 || first + vertexCount > available) return Refuse();
  VertexSource source;
  source.data = m_stream->Data() + first * m_streamStride;
  source.stride = m_streamStride;
  source.formatCode = m_stream->Format();
  source.count = vertexCount;
  m_pipeline.PreparePlaces(m_state, source);
  // Corner positions count from startIndex, two bytes per index.
  const uint8_t* indexBytes = m_indices->Data() + uint64_t{startIndex} * 2;
  DrawTriangles(source, primitiveCount, [&](uint32_t i, uint32_t local[3]) {
    uint32_t c[3];
    Corners(type, i, c);
    bool inRange = true;
    for (int k = 0; k < 3; ++k) {
      // Indices are read low byte first.
      const uint32_t index = indexBytes[c[k] * 2] | (uint32_t{indexBytes[c[k] * 2 + 1]} << 8);
      // An index outside the call's range drops its triangle, never reads past the buffer.
      if (index < minIndex || index - minIndex >= vertexCount) inRange = false;
      // With minIndex 10 and vertexCount 4, indices 10 to 13 map to 0 to 3, while 9 or 14 drop the
      // triangle. The wrapped value stored for an index below minIndex is never used, because that
      // triangle is dropped.
      local[k] = index - minIndex;
    }
    return inRange;
  });
  // Indexed draws log the first index and the size of the vertex window, not the indices actually
  // read.
  Log(type, true, startIndex, primitiveCount, vertexCount);
  return kOk;
}

}  // namespace relief3d::device
