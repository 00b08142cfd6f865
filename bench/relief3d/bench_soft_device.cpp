// The software 3D device alone on one core: triangles a second at about 10 and 1,000 pixels
// each (lit, depth-tested, as the model tiles draw), and a 480 × 640 target filled by one
// textured, modulated quad.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "relief3d/device/SoftAdapter.h"
#include "relief3d/device/SoftBuffer.h"
#include "relief3d/device/SoftDevice.h"
#include "relief3d/device/SoftSurface.h"

namespace {

namespace dev = relief3d::device;

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 640;

// Writes 1 into each of the four diagonal entries; every other entry keeps the value DeviceMatrix
// starts with.
dev::DeviceMatrix Identity() {
  dev::DeviceMatrix m;
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Holds one benchmark's adapter, device, vertex buffer and texture. The constructor makes the
// device, then a benchmark calls Vertices and optionally Texture before drawing. The destructor
// releases the buffer and texture before the device, and the device before the adapter.
class Bench {
 public:
  Bench() {
    m_adapter = dev::CreateSoftAdapter(dev::kSdkVersion);
    dev::PresentParameters pp;
    pp.backBufferWidth = kWidth;
    pp.backBufferHeight = kHeight;
    pp.backBufferFormat = dev::kFormatR5G6B5;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = dev::kDepth24S8;
    m_adapter->CreateDevice(0, 0, nullptr, 0, &pp, &m_device);
    const dev::DeviceMatrix identity = Identity();
    m_device->SetTransform(dev::kTransformWorld, &identity, dev::kValueFloat);
    // With culling off, the grid triangles and the fan are drawn whatever their winding.
    m_device->SetRenderState(dev::kStateCullMode, dev::kCullNone);
  }
  ~Bench() {
    if (m_buffer != nullptr) m_buffer->Release();
    if (m_texture != nullptr) m_texture->Release();
    m_device->Release();
    m_adapter->Release();
  }
  dev::SoftDevice* Device() { return m_device; }

  // Each benchmark calls this once. The destructor releases only the buffer held in m_buffer. The
  // size is 4 bytes per float: 2000 triangles × 3 vertices × 6 floats = 36,000 floats, or 144,000
  // bytes.
  void Vertices(const std::vector<float>& v, uint32_t code, uint32_t stride) {
    const uint32_t bytes = static_cast<uint32_t>(v.size() * 4);
    m_device->CreateVertexBuffer(bytes, 0x90, code, dev::kPoolSystem, &m_buffer);
    void* data = nullptr;
    m_buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, v.data(), bytes);
    m_buffer->Unlock();
    m_device->SetStreamSource(0, m_buffer, stride);
  }

  // Builds a 64 × 64 single-level texture, fills each 16-bit texel from a multiplicative mix of
  // its index, and binds it to stage 0.
  void Texture() {
    m_device->CreateTexture(64, 64, 1, 0, dev::kFormatR5G6B5, dev::kPoolVideo, &m_texture);
    uint16_t* px = m_texture->Level(0)->Pixels();
    for (int i = 0; i < 64 * 64; ++i) px[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    m_device->SetTexture(0, m_texture);
  }

 private:
  dev::SoftAdapter* m_adapter = nullptr;
  dev::SoftDevice* m_device = nullptr;
  dev::SoftBuffer* m_buffer = nullptr;
  dev::SoftTexture* m_texture = nullptr;
};

// A grid of lit right triangles of about `pixels` pixels each, spread over the target.
void BM_LitTriangles(benchmark::State& state) {
  // legPx makes a right triangle's area legPx² / 2 equal `pixels`. For 1000 that is √2000 ≈ 44.7
  // px. The clip range 2 spans 480 px across, so dx = 2 × 44.7 / 480 ≈ 0.186 and dy = 2 × 44.7 /
  // 640 ≈ 0.140.
  const double pixels = static_cast<double>(state.range(0));
  const float legPx = static_cast<float>(std::sqrt(2.0 * pixels));
  const float dx = 2.0f * legPx / kWidth;
  const float dy = 2.0f * legPx / kHeight;
  constexpr uint32_t kTriangles = 2000;
  std::vector<float> v;
  // With dx ≈ 0.186, perRow = 10. For Arg(10), dx ≈ 0.0186 gives perRow = 107. The max keeps
  // perRow at 1 or more, so `i % perRow` never divides by zero.
  const int perRow = std::max(1, static_cast<int>(2.0f / dx));
  for (uint32_t i = 0; i < kTriangles; ++i) {
    const float x = -1.0f + (i % perRow) * dx;
    // fmod keeps y in [-1, 1 - dy), so each triangle's top edge stays inside the target. Later
    // rows wrap back to the bottom and overdraw earlier ones. For Arg(1000) that happens after
    // about 13 of the 200 rows.
    const float y = -1.0f + std::fmod((i / perRow) * dy, 2.0f - dy);
    // One depth for all: "less or equal" passes, so every covered pixel is written.
    const float z = 0.5f;
    const float corners[3][2] = {{x, y}, {x + dx, y}, {x, y + dy}};
    // Each vertex is a position followed by the normal (0, 0, -1): 6 floats, the 24-byte stride
    // passed with kVertexNormal.
    for (const auto& c : corners) v.insert(v.end(), {c[0], c[1], z, 0.0f, 0.0f, -1.0f});
  }
  Bench bench;
  bench.Vertices(v, dev::kVertexNormal, 24);
  dev::SoftDevice* d = bench.Device();
  dev::Material m;
  m.diffuse = {0.3f, 0.2f, 0.1f, 0};
  m.ambient = {0.7f, 0.5f, 0.3f, 0};
  d->SetMaterial(&m, dev::kValueFloat);
  dev::Light light;
  light.type = dev::kLightDirectional;
  light.diffuse = {1, 1, 1, 0};
  light.direction = {0.577f, -0.577f, 0.577f};
  d->SetLight(0, &light, dev::kValueFloat);
  d->LightEnable(0, 1);
  d->SetRenderState(dev::kStateAmbient, 0xFFFFFF);
  // Cleared once, outside the timed loop, so each iteration times only the scene's drawing.
  d->Clear(0, nullptr, dev::kClearTarget | dev::kClearDepth, 0, 1.0f, 0);
  for (auto _ : state) {
    d->BeginScene();
    d->DrawPrimitive(dev::kTriangleList, 0, kTriangles);
    d->EndScene();
  }
  // Items are triangles, so the report gives triangles per second.
  state.SetItemsProcessed(state.iterations() * kTriangles);
  // This divides the device's totals over all iterations. The result shows the coverage actually
  // drawn, to compare with the requested range(0).
  state.counters["pixels_per_triangle"] =
      static_cast<double>(d->Counters().pixelsWritten) / d->Counters().trianglesRasterised;
}
BENCHMARK(BM_LitTriangles)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TexturedFill(benchmark::State& state) {
  Bench bench;
  dev::SoftDevice* d = bench.Device();
  bench.Texture();
  d->SetRenderState(dev::kStateLighting, 0);
  uint32_t grey = 0xFFC0C0C0;
  float c;
  // The 32-bit colour is copied bit for bit into a float, so it can sit in the same float array as
  // the other vertex fields.
  std::memcpy(&c, &grey, 4);
  // Each vertex holds x, y, z, the colour, then u, v. The texture coordinates span 7.5 across and
  // 10 down. Since 480 / 7.5 = 64 and 640 / 10 = 64, one coordinate unit covers 64 pixels each
  // way, the texture's own size.
  const std::vector<float> v = {-1, -1, 0.5f, c, 0, 10, 1, -1, 0.5f, c, 7.5f, 10,
                                1,  1,  0.5f, c, 7.5f, 0, -1, 1, 0.5f, c, 0, 0};
  bench.Vertices(v, dev::kVertexDiffuse | dev::kVertexTex1, 24);
  d->Clear(0, nullptr, dev::kClearTarget | dev::kClearDepth, 0, 1.0f, 0);
  for (auto _ : state) {
    d->BeginScene();
    // A fan of 2 triangles over the 4 vertices covers clip space from -1 to 1.
    d->DrawPrimitive(dev::kTriangleFan, 0, 2);
    d->EndScene();
  }
  // Items are target pixels (480 × 640 = 307,200), so the report gives filled pixels per second.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TexturedFill)->Unit(benchmark::kMillisecond);

}  // namespace
