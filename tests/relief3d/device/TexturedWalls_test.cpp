// Triangles of one colour with a texture of many colours, drawn over a depth buffer (the spans
// of such walls are compiled apart, and keep the pixels of the texels met) and without one:
// the pictures must be the same. The triangles come far to near, so the depth test never
// decides what the order of drawing would not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/relief3d/device/DeviceScene.h"

namespace relief3dtest {
namespace textured_walls_test {

constexpr uint32_t kWidth = 120;
constexpr uint32_t kHeight = 90;
constexpr uint32_t kPosColourTex = dev::kVertexDiffuse | dev::kVertexTex1;
constexpr uint32_t kStride = 24;

struct Walls {
  std::vector<float> vertices;
  std::vector<uint16_t> texels;
};

// Triangles of one colour each, nearer one after the other, with texture coordinates on both
// sides of 0 and over several repeats; a texture of random texels, far more colours than the
// spans keep, many of them met in the same place of that store.
Walls MakeWalls(uint32_t seed, uint32_t side) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Walls walls;
  walls.texels.resize(side * side);
  for (uint16_t& texel : walls.texels) texel = static_cast<uint16_t>(random());
  constexpr int kTriangles = 40;
  for (int t = 0; t < kTriangles; ++t) {
    const float depth = 0.95f - 0.9f * static_cast<float>(t) / kTriangles;
    const float cx = unit(random) * 2.0f - 1.0f;
    const float cy = unit(random) * 2.0f - 1.0f;
    const float reach = 0.2f + unit(random) * 1.2f;
    const uint32_t colour = 0xFF000000u | (random() & 0xFFFFFFu);
    const float uvOrigin = unit(random) * 8.0f - 4.0f;
    for (int k = 0; k < 3; ++k) {
      walls.vertices.push_back(cx + (unit(random) * 2.0f - 1.0f) * reach);
      walls.vertices.push_back(cy + (unit(random) * 2.0f - 1.0f) * reach);
      walls.vertices.push_back(depth + unit(random) * 0.02f);
      walls.vertices.push_back(ColourBits(colour));
      walls.vertices.push_back(uvOrigin + unit(random) * 3.0f);
      walls.vertices.push_back(uvOrigin + unit(random) * 3.0f);
    }
  }
  return walls;
}

std::vector<uint16_t> Draw(const Walls& walls, uint32_t side, uint32_t format, bool depth,
                           bool ranked) {
  DeviceScene scene(kWidth, kHeight, depth);
  dev::SoftDevice* d = scene.Device();
  const dev::DeviceMatrix identity = Identity();
  for (uint32_t kind : {dev::kTransformWorld, dev::kTransformView, dev::kTransformProjection}) {
    EXPECT_EQ(d->SetTransform(kind, &identity, dev::kValueFloat), dev::kOk);
  }
  EXPECT_EQ(d->SetRenderState(dev::kStateLighting, 0), dev::kOk);
  EXPECT_EQ(d->SetRenderState(dev::kStateCullMode, dev::kCullNone), dev::kOk);
  EXPECT_EQ(d->SetTextureStageState(0, dev::kStageColourOp, dev::kOpModulate), dev::kOk);
  EXPECT_EQ(d->SetTextureStageState(0, dev::kStageColourArg1, dev::kArgTexture), dev::kOk);
  EXPECT_EQ(d->SetTextureStageState(0, dev::kStageColourArg2, dev::kArgDiffuse), dev::kOk);
  const uint32_t clear = dev::kClearTarget | (depth ? dev::kClearDepth : 0u);
  EXPECT_EQ(d->Clear(0, nullptr, clear, 0x204060, 1.0f, 0), dev::kOk);
  if (ranked) d->SetDrawRank(1);
  EXPECT_EQ(d->SetTexture(0, scene.Texture(side, side, format, walls.texels)), dev::kOk);
  EXPECT_EQ(d->SetStreamSource(0, scene.Vertices(walls.vertices, kPosColourTex), kStride),
            dev::kOk);
  EXPECT_EQ(d->BeginScene(), dev::kOk);
  const auto triangles = static_cast<uint32_t>(walls.vertices.size() / 18);
  EXPECT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, triangles), dev::kOk);
  EXPECT_EQ(d->EndScene(), dev::kOk);
  return scene.Pixels();
}

TEST(TexturedWalls, OverADepthBufferGiveThePictureOfDrawingInOrder) {
  for (const uint32_t format : {dev::kFormatR5G6B5, dev::kFormatA1R5G5B5}) {
    for (const uint32_t side : {4u, 16u, 64u}) {
      for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(::testing::Message()
                     << "format " << format << " side " << side << " seed " << seed);
        const Walls walls = MakeWalls(seed, side);
        const std::vector<uint16_t> inOrder = Draw(walls, side, format, false, false);
        // Many colours show: the texels' own, not one pixel kept for all of them.
        std::vector<uint16_t> colours = inOrder;
        std::sort(colours.begin(), colours.end());
        const auto distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
        EXPECT_GT(distinct, static_cast<std::ptrdiff_t>(std::min<uint32_t>(side * side, 200) / 2));
        ASSERT_EQ(Draw(walls, side, format, true, false), inOrder);
        ASSERT_EQ(Draw(walls, side, format, true, true), inOrder);
      }
    }
  }
}

}  // namespace textured_walls_test
}  // namespace relief3dtest
