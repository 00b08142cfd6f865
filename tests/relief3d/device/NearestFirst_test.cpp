// Draws ranked nearest first: the device leaves out what lies behind its depth tiles and gives
// equal depths to the higher rank, and the pixels must be the ones of drawing every pixel in
// rank order, as the same draws unranked (every pixel tested) give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "relief3d/device/Pipeline.h"
#include "tests/relief3d/device/DeviceScene.h"

namespace relief3dtest {
namespace nearest_first_test {

// Neither side a multiple of the tile's: the tiles at the right and bottom edges are cut short.
constexpr uint32_t kWidth = 150;
constexpr uint32_t kHeight = 100;
constexpr int kLayers = 12;
constexpr uint32_t kPosColourTex = dev::kVertexDiffuse | dev::kVertexTex1;
constexpr uint32_t kStride = 24;

struct Layer {
  std::vector<float> vertices;  // triangles of position, colour and texture coordinates
  int texture = 0;              // 0 none, 1 power-of-two sizes, 2 other sizes
};

// Layer i lies in its own band of depth, nearer for lower i; within it the triangles slant. The
// near layers hold large triangles that cover whole tiles, the far ones smaller ones, some of
// them reaching past the screen's edges (clipped).
std::vector<Layer> MakeLayers(uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Layer> layers(kLayers);
  for (int i = 0; i < kLayers; ++i) {
    Layer& layer = layers[static_cast<size_t>(i)];
    layer.texture = i % 3;
    const float bandNear = 0.05f + 0.9f * static_cast<float>(i) / kLayers;
    const float bandDepth = 0.9f / kLayers * 0.8f;
    const float reach = i < 3 ? 1.0f : 0.5f;
    const int triangles = i < 3 ? 2 : 6;
    for (int t = 0; t < triangles; ++t) {
      const float cx = unit(random) * 2.4f - 1.2f;
      const float cy = unit(random) * 2.4f - 1.2f;
      const bool gradient = unit(random) < 0.3f;
      const uint32_t base = 0xFF000000u | (random() & 0xFFFFFFu);
      for (int k = 0; k < 3; ++k) {
        const uint32_t colour = gradient ? 0xFF000000u | (random() & 0xFFFFFFu) : base;
        layer.vertices.push_back(cx + (unit(random) * 2.0f - 1.0f) * reach * 1.5f);
        layer.vertices.push_back(cy + (unit(random) * 2.0f - 1.0f) * reach * 1.5f);
        layer.vertices.push_back(bandNear + unit(random) * bandDepth);
        layer.vertices.push_back(ColourBits(colour));
        layer.vertices.push_back(unit(random) * 3.0f);
        layer.vertices.push_back(unit(random) * 3.0f);
      }
    }
  }
  return layers;
}

class LayerScene {
 public:
  LayerScene() : m_scene(kWidth, kHeight) {
    dev::SoftDevice* d = m_scene.Device();
    const dev::DeviceMatrix identity = Identity();
    for (uint32_t kind : {dev::kTransformWorld, dev::kTransformView, dev::kTransformProjection}) {
      EXPECT_EQ(d->SetTransform(kind, &identity, dev::kValueFloat), dev::kOk);
    }
    EXPECT_EQ(d->SetRenderState(dev::kStateLighting, 0), dev::kOk);
    EXPECT_EQ(d->SetRenderState(dev::kStateCullMode, dev::kCullNone), dev::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, dev::kStageColourOp, dev::kOpModulate), dev::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, dev::kStageColourArg1, dev::kArgTexture), dev::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, dev::kStageColourArg2, dev::kArgDiffuse), dev::kOk);
    std::vector<uint16_t> checker(8 * 8);
    for (size_t i = 0; i < checker.size(); ++i) checker[i] = (i / 8 + i % 8) % 2 ? 0xF81F : 0xFFE0;
    m_textures[0] = m_scene.Texture(8, 8, dev::kFormatR5G6B5, checker);
    std::vector<uint16_t> stripes(5 * 3);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 ? 0x07FF : 0xC618;
    m_textures[1] = m_scene.Texture(5, 3, dev::kFormatR5G6B5, stripes);
    EXPECT_EQ(d->Clear(0, nullptr, dev::kClearTarget | dev::kClearDepth, 0x204060, 1.0f, 0),
              dev::kOk);
  }

  dev::SoftDevice* Device() { return m_scene.Device(); }
  DeviceScene& Scene() { return m_scene; }

  // Ranked: one rank for all (nothing lies at equal depths), which turns the tiles on.
  void Draw(const Layer& layer, bool ranked = true) {
    dev::SoftDevice* d = m_scene.Device();
    if (ranked) d->SetDrawRank(1);
    ASSERT_EQ(d->SetTexture(0, layer.texture == 0 ? nullptr : m_textures[layer.texture - 1]),
              dev::kOk);
    ASSERT_EQ(d->SetStreamSource(0, m_scene.Vertices(layer.vertices, kPosColourTex), kStride),
              dev::kOk);
    ASSERT_EQ(d->BeginScene(), dev::kOk);
    const auto triangles = static_cast<uint32_t>(layer.vertices.size() / 18);
    ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, triangles), dev::kOk);
    ASSERT_EQ(d->EndScene(), dev::kOk);
  }

 private:
  DeviceScene m_scene;
  dev::SoftTexture* m_textures[2] = {nullptr, nullptr};
};

TEST(NearestFirst, LayersGiveOnePictureInEitherOrderAndTheFarOnesAreLeftOut) {
  uint64_t leftOut = 0;
  uint64_t farLeftOut = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<Layer> layers = MakeLayers(seed);
    LayerScene nearFirst;
    for (const Layer& layer : layers) nearFirst.Draw(layer);
    LayerScene farFirst;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) farFirst.Draw(*layer);
    farLeftOut += farFirst.Device()->Counters().trianglesBehind;
    const std::vector<uint16_t> picture = farFirst.Scene().Pixels();
    ASSERT_EQ(nearFirst.Scene().Pixels(), picture);
    // Something of every picture shows the far layers' work was real.
    EXPECT_NE(std::count(picture.begin(), picture.end(), picture.front()),
              static_cast<std::ptrdiff_t>(picture.size()));
    leftOut += nearFirst.Device()->Counters().trianglesBehind;
  }
  // The layers are built so that far triangles lie wholly behind near ones now and then.
  // Drawn far first, only a layer's own triangles can hide one another.
  EXPECT_GT(leftOut, 10 * farLeftOut);
}

// Triangles of any depths and slants, crossing each other, in any order: drawn ranked (the
// tiles on) they give the picture of the same draws unranked, every pixel tested.
std::vector<Layer> CrossingLayers(uint32_t seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Layer> layers(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Layer& layer = layers[static_cast<size_t>(i)];
    layer.texture = i % 3;
    for (int t = 0; t < 4; ++t) {
      const float cx = unit(random) * 2.4f - 1.2f;
      const float cy = unit(random) * 2.4f - 1.2f;
      const float reach = 0.3f + unit(random) * 1.5f;
      const uint32_t colour = 0xFF000000u | (random() & 0xFFFFFFu);
      for (int k = 0; k < 3; ++k) {
        layer.vertices.push_back(cx + (unit(random) * 2.0f - 1.0f) * reach);
        layer.vertices.push_back(cy + (unit(random) * 2.0f - 1.0f) * reach);
        layer.vertices.push_back(unit(random));
        layer.vertices.push_back(ColourBits(colour));
        layer.vertices.push_back(unit(random) * 3.0f);
        layer.vertices.push_back(unit(random) * 3.0f);
      }
    }
  }
  return layers;
}

TEST(NearestFirst, CrossingTrianglesGiveThePictureOfEveryPixelTested) {
  uint64_t leftOut = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<Layer> layers = CrossingLayers(seed, 16);
    LayerScene ranked;
    LayerScene plain;
    for (const Layer& layer : layers) {
      ranked.Draw(layer);
      plain.Draw(layer, false);
    }
    ASSERT_EQ(ranked.Scene().Pixels(), plain.Scene().Pixels());
    EXPECT_EQ(plain.Device()->Counters().trianglesBehind, 0u);
    leftOut += ranked.Device()->Counters().trianglesBehind;
  }
  EXPECT_GT(leftOut, 0u);
}

TEST(NearestFirst, APartClearedKeepsTheRestOfItsTiles) {
  // Viewports whose edges cut tiles, and one on tile edges.
  const dev::Viewport parts[] = {{13, 7, 70, 50, 0.0f, 1.0f},
                                 {16, 32, 64, 48, 0.0f, 1.0f},
                                 {0, 0, kWidth, 1, 0.0f, 1.0f},
                                 {149, 0, 1, kHeight, 0.0f, 1.0f}};
  const dev::Viewport whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const std::vector<Layer> first = CrossingLayers(seed, 10);
    const std::vector<Layer> second = CrossingLayers(seed + 100, 10);
    for (const dev::Viewport& part : parts) {
      for (float depth : {0.45f, 1.0f}) {
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << " part " << part.x << ',' << part.y << ' ' << part.width
                     << 'x' << part.height << " cleared to " << depth);
        // A picture, its depth cleared in the part (nearer or farther than what it held), and
        // more drawn over the whole screen.
        std::vector<uint16_t> pictures[2];
        for (bool ranked : {true, false}) {
          LayerScene scene;
          for (const Layer& layer : first) scene.Draw(layer, ranked);
          ASSERT_EQ(scene.Device()->SetViewport(&part), dev::kOk);
          ASSERT_EQ(scene.Device()->Clear(0, nullptr, dev::kClearDepth, 0, depth, 0), dev::kOk);
          ASSERT_EQ(scene.Device()->SetViewport(&whole), dev::kOk);
          for (const Layer& layer : second) scene.Draw(layer, ranked);
          pictures[ranked ? 0 : 1] = scene.Scene().Pixels();
        }
        ASSERT_EQ(pictures[0], pictures[1]);
      }
    }
  }
}

TEST(NearestFirst, EqualDepthsGoToTheHigherRankWhateverTheOrder) {
  // Two quads at one depth overlapping in the middle, and a third nearer over part of both.
  const float red = ColourBits(0xFFE02020);
  const float blue = ColourBits(0xFF2040E0);
  const float green = ColourBits(0xFF20C040);
  const auto quad = [](float x0, float y0, float x1, float y1, float z, float c) {
    return std::vector<float>{x0, y0, z, c, 0, 0, x1, y0, z, c, 0, 0, x1, y1, z, c, 0, 0,
                              x0, y0, z, c, 0, 0, x1, y1, z, c, 0, 0, x0, y1, z, c, 0, 0};
  };
  const std::vector<float> quads[3] = {quad(-0.9f, -0.6f, 0.4f, 0.6f, 0.5f, red),
                                       quad(-0.4f, -0.8f, 0.9f, 0.3f, 0.5f, blue),
                                       quad(-0.2f, 0.0f, 0.2f, 0.9f, 0.25f, green)};
  struct Case {
    const char* name;
    int order[3];
    uint32_t ranks[3];  // of quads 0, 1, 2
  } cases[] = {
      {"in rank order, unranked", {0, 1, 2}, {0, 0, 0}},
      {"reversed, ranked", {2, 1, 0}, {1, 2, 3}},
      {"blue first, ranked", {1, 2, 0}, {1, 2, 3}},
      {"ranks with gaps", {1, 0, 2}, {10, 400, 401}},
  };
  std::vector<uint16_t> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerScene scene;
    for (int i : c.order) {
      if (c.ranks[i] != 0) scene.Device()->SetDrawRank(c.ranks[i]);
      scene.Draw(Layer{quads[i], 0}, false);
    }
    const std::vector<uint16_t> picture = scene.Scene().Pixels();
    if (expected.empty()) {
      expected = picture;
      // The blue quad, the later, holds the overlap where the green one leaves it.
      const uint16_t blueBits = dev::PixelFromRgb(0x2040E0);
      const uint16_t redBits = dev::PixelFromRgb(0xE02020);
      EXPECT_EQ(picture[(kHeight / 2 + 10) * kWidth + kWidth / 2 - 30], blueBits);
      EXPECT_EQ(picture[(kHeight / 2 - 20) * kWidth + kWidth / 2 - 50], redBits);
    } else {
      EXPECT_EQ(picture, expected);
    }
  }
}

// One draw of triangles facing either way, overlapping: all at one depth (every overlap a tie,
// which the later triangle takes) or slanted. Ranked, the device draws those facing the eye
// first; the picture must be the one of the draw's own order.
Layer TwoSidedLayer(uint32_t seed, bool oneDepth, int texture) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Layer layer;
  layer.texture = texture;
  for (int t = 0; t < 24; ++t) {
    const float cx = unit(random) * 1.6f - 0.8f;
    const float cy = unit(random) * 1.6f - 0.8f;
    const uint32_t colour = 0x80000000u | (random() & 0xFFFFFFu);
    for (int k = 0; k < 3; ++k) {
      layer.vertices.push_back(cx + (unit(random) * 2.0f - 1.0f) * 0.9f);
      layer.vertices.push_back(cy + (unit(random) * 2.0f - 1.0f) * 0.9f);
      layer.vertices.push_back(oneDepth ? 0.5f : 0.3f + unit(random) * 0.4f);
      layer.vertices.push_back(ColourBits(colour));
      layer.vertices.push_back(unit(random) * 3.0f);
      layer.vertices.push_back(unit(random) * 3.0f);
    }
  }
  return layer;
}

// Triangles wholly outside the view (a strip): they take their places in the order of drawing.
void DrawOutside(LayerScene& scene, uint32_t triangles) {
  std::vector<float> vertices;
  for (uint32_t i = 0; i < triangles + 2; ++i) {
    vertices.insert(vertices.end(), {3.0f + static_cast<float>(i % 2), 3.0f + static_cast<float>(i),
                                     0.5f, ColourBits(0xFFFFFFFFu), 0.0f, 0.0f});
  }
  dev::SoftDevice* d = scene.Device();
  ASSERT_EQ(d->SetStreamSource(0, scene.Scene().Vertices(vertices, kPosColourTex), kStride),
            dev::kOk);
  ASSERT_EQ(d->BeginScene(), dev::kOk);
  for (uint32_t drawn = 0; drawn < triangles;) {
    const uint32_t count = std::min<uint32_t>(triangles - drawn, 60000);
    ASSERT_EQ(d->DrawPrimitive(dev::kTriangleStrip, drawn, count), dev::kOk);
    drawn += count;
  }
  ASSERT_EQ(d->EndScene(), dev::kOk);
}

TEST(NearestFirst, FacesOfBothSidesGiveThePictureOfTheirDrawsOrder) {
  struct Case {
    const char* name;
    bool oneDepth;
    bool blended;
    int texture;
    uint32_t before;  // triangles drawn first in the frame (outside the view)
    uint32_t seeds;
  } cases[] = {
      {"one depth, flat", true, false, 0, 0, 8},
      {"one depth, textured", true, false, 1, 0, 8},
      {"slanted, textured, other sizes", false, false, 2, 0, 8},
      {"slanted, blended", false, true, 0, 0, 8},
      {"one depth, blended, textured", true, true, 1, 0, 8},
      // Past the places an epoch numbers: the later triangles share the last and keep their
      // order.
      {"one depth, after 65 530 triangles", true, false, 1, 65530, 2},
      {"slanted, after 70 000 triangles", false, false, 0, 70000, 2},
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= c.seeds; ++seed) {
      SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
      const Layer near = TwoSidedLayer(seed + 50, false, 0);
      const Layer layer = TwoSidedLayer(seed, c.oneDepth, c.texture);
      std::vector<uint16_t> pictures[2];
      uint64_t written[2] = {0, 0};
      for (bool ranked : {true, false}) {
        LayerScene scene;
        dev::SoftDevice* d = scene.Device();
        if (c.before != 0) DrawOutside(scene, c.before);
        scene.Draw(near, ranked);
        if (c.blended) {
          ASSERT_EQ(d->SetRenderState(dev::kStateAlphaBlend, 1), dev::kOk);
          ASSERT_EQ(d->SetRenderState(dev::kStateSrcBlend, dev::kBlendSrcAlpha), dev::kOk);
          ASSERT_EQ(d->SetRenderState(dev::kStateDestBlend, dev::kBlendInvSrcAlpha), dev::kOk);
          ASSERT_EQ(d->SetTextureStageState(0, dev::kStageAlphaOp, dev::kOpSelectArg1), dev::kOk);
          ASSERT_EQ(d->SetTextureStageState(0, dev::kStageAlphaArg1, dev::kArgDiffuse), dev::kOk);
        }
        const uint64_t before = d->Counters().pixelsWritten;
        if (ranked) d->SetDrawRank(2);
        scene.Draw(layer, false);
        written[ranked ? 0 : 1] = d->Counters().pixelsWritten - before;
        pictures[ranked ? 0 : 1] = scene.Scene().Pixels();
      }
      ASSERT_EQ(pictures[0], pictures[1]);
      // Blended faces keep their order (each takes its colour from what it covers).
      if (c.blended) {
        EXPECT_EQ(written[0], written[1]);
      }
    }
  }
}

TEST(NearestFirst, AWholeClearLeavesEveryPixelBelowTheNextDraws) {
  // Frames drawn at high ranks, the depth cleared whole between them to the depth the next
  // frame's quad lies at: the quad, at a lower rank, takes every pixel of its own in each.
  const float green = ColourBits(0xFF20C040);
  const std::vector<float> quad = {-0.5f, -0.5f, 0.5f, green, 0,    0,    0.5f,  -0.5f, 0.5f,
                                   green, 0,     0,    0.5f,  0.5f, 0.5f, green, 0,     0,
                                   -0.5f, -0.5f, 0.5f, green, 0,    0,    0.5f,  0.5f,  0.5f,
                                   green, 0,     0,    -0.5f, 0.5f, 0.5f, green, 0,     0};
  const uint16_t greenBits = dev::PixelFromRgb(0x20C040);
  for (const uint32_t flags : {dev::kClearTarget | dev::kClearDepth, dev::kClearDepth}) {
    SCOPED_TRACE(flags);
    LayerScene scene;
    dev::SoftDevice* d = scene.Device();
    for (int frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(frame);
      d->SetDrawRank(1000 + frame);
      scene.Draw(TwoSidedLayer(frame + 1, true, frame % 3), false);
      ASSERT_EQ(d->Clear(0, nullptr, flags, 0x204060, 0.5f, 0), dev::kOk);
      d->SetDrawRank(1);
      scene.Draw(Layer{quad, 0}, false);
      const std::vector<uint16_t> picture = scene.Scene().Pixels();
      const uint32_t cx = kWidth / 2;
      const uint32_t cy = kHeight / 2;
      for (const uint32_t at :
           {cy * kWidth + cx, (cy - 20) * kWidth + cx - 30, (cy + 20) * kWidth + cx + 30}) {
        ASSERT_EQ(picture[at], greenBits);
      }
      EXPECT_EQ(std::count(picture.begin(), picture.end(), greenBits), kWidth / 2 * (kHeight / 2));
    }
  }
}

// A wall of cells `cell` pixels wide over the pixels x0..x1, y0..y1 (ends excluded), two
// triangles a cell, none of them filling a tile, its depth going from zLeft at the screen's left
// edge to zRight at its right edge; a colour a cell.
Layer Wall(float x0, float y0, float x1, float y1, float cell, float zLeft, float zRight) {
  Layer layer;
  uint32_t colour = 0xFF305070u;
  const auto corner = [&](float x, float y) {
    const float z = zLeft + (zRight - zLeft) * x / static_cast<float>(kWidth);
    layer.vertices.insert(layer.vertices.end(), {x / static_cast<float>(kWidth) * 2.0f - 1.0f,
                                                 1.0f - y / static_cast<float>(kHeight) * 2.0f, z,
                                                 ColourBits(colour), 0.0f, 0.0f});
  };
  for (float y = y0; y < y1; y += cell) {
    for (float x = x0; x < x1; x += cell) {
      const float right = std::min(x + cell, x1);
      const float bottom = std::min(y + cell, y1);
      colour = 0xFF000000u | ((colour * 2654435761u) & 0xFFFFFFu);
      corner(x, y), corner(right, y), corner(right, bottom);
      corner(x, y), corner(right, bottom), corner(x, bottom);
    }
  }
  return layer;
}

TEST(NearestFirst, TrianglesTooSmallToFillATileTogetherHideWhatLiesBehindThem) {
  // Walls of small cells over the whole screen (the tiles at its right and bottom edges cut
  // short), then layers wholly behind them and one at the wall's own depth.
  struct Case {
    const char* name;
    float cell;
    float zLeft, zRight;
  } cases[] = {
      {"flat, cells of 5 pixels", 5.0f, 0.3f, 0.3f},
      {"slanted, cells of 7 pixels", 7.0f, 0.2f, 0.6f},
      {"slanted the other way, cells of 3 pixels", 3.0f, 0.6f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layer wall = Wall(0.0f, 0.0f, kWidth, kHeight, c.cell, c.zLeft, c.zRight);
    std::vector<Layer> behind = CrossingLayers(7, 4);
    for (Layer& layer : behind) {
      for (size_t i = 2; i < layer.vertices.size(); i += 6) {
        layer.vertices[i] = 0.7f + layer.vertices[i] * 0.25f;
      }
    }
    // At exactly the wall's depth where it is flat: not behind it, and, drawn later, it takes
    // the pixels.
    const Layer level = Wall(20.0f, 10.0f, 90.0f, 60.0f, 70.0f, c.zLeft, c.zRight);
    std::vector<uint16_t> pictures[2];
    for (bool ranked : {true, false}) {
      LayerScene scene;
      const dev::DeviceCounters& counters = scene.Device()->Counters();
      scene.Draw(wall, ranked);
      const uint64_t rasterised = counters.trianglesRasterised;
      const uint64_t leftOut = counters.trianglesBehind;
      for (const Layer& layer : behind) scene.Draw(layer, ranked);
      if (ranked) {
        EXPECT_GT(counters.trianglesRasterised, rasterised);
        EXPECT_EQ(counters.trianglesBehind - leftOut, counters.trianglesRasterised - rasterised);
      }
      const uint64_t leftOutBefore = counters.trianglesBehind;
      scene.Draw(level, ranked);
      EXPECT_EQ(counters.trianglesBehind, leftOutBefore);
      pictures[ranked ? 0 : 1] = scene.Scene().Pixels();
    }
    ASSERT_EQ(pictures[0], pictures[1]);
    if (c.zLeft == c.zRight) {
      const uint16_t levelBits = pictures[0][20 * kWidth + 40];
      EXPECT_NE(pictures[0][5 * kWidth + 40], levelBits);
      EXPECT_EQ(pictures[0][55 * kWidth + 85], levelBits);
    }
  }
}

TEST(NearestFirst, AClearForgetsWhatItsTilesHadGathered) {
  // The left of the screen covered near, its depth cleared far (the left part, through a tile,
  // or the whole screen), the right covered near, then a layer between: it shows where the
  // depth was cleared.
  const dev::Viewport whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
  const struct {
    float cut;
    bool wholeClear;
  } cases[] = {{75.0f, false}, {40.0f, false}, {149.0f, false}, {75.0f, true}, {44.0f, true}};
  for (const auto& c : cases) {
    const float cut = c.cut;
    SCOPED_TRACE(::testing::Message() << cut << (c.wholeClear ? ", whole clear" : ""));
    const dev::Viewport left =
        c.wholeClear ? whole : dev::Viewport{0, 0, static_cast<uint32_t>(cut), kHeight, 0.0f, 1.0f};
    const Layer nearLeft = Wall(0.0f, 0.0f, cut, kHeight, 6.0f, 0.2f, 0.2f);
    const Layer nearRight = Wall(cut, 0.0f, kWidth, kHeight, 6.0f, 0.2f, 0.2f);
    const Layer between = Wall(-10.0f, -10.0f, kWidth + 10.0f, kHeight + 10.0f, 200.0f, 0.5f, 0.5f);
    std::vector<uint16_t> pictures[2];
    for (bool ranked : {true, false}) {
      LayerScene scene;
      scene.Draw(nearLeft, ranked);
      ASSERT_EQ(scene.Device()->SetViewport(&left), dev::kOk);
      ASSERT_EQ(scene.Device()->Clear(0, nullptr, dev::kClearDepth, 0, 1.0f, 0), dev::kOk);
      ASSERT_EQ(scene.Device()->SetViewport(&whole), dev::kOk);
      scene.Draw(nearRight, ranked);
      scene.Draw(between, ranked);
      pictures[ranked ? 0 : 1] = scene.Scene().Pixels();
    }
    ASSERT_EQ(pictures[0], pictures[1]);
    // The layer between is one colour: it holds every pixel left of the cut.
    const uint16_t betweenBits = pictures[1][0];
    for (uint32_t y = 0; y < kHeight; y += 9) {
      for (uint32_t x = 0; x < static_cast<uint32_t>(cut); ++x) {
        ASSERT_EQ(pictures[0][y * kWidth + x], betweenBits) << x << ',' << y;
      }
    }
  }
}

TEST(NearestFirst, ADrawWhollyBehindIsLeftOutBeforeItsTriangles) {
  // A wall over the screen but for its left 30 pixels; layers behind it: wholly, reaching past
  // its left edge, with one corner in front of it, and with one corner past the screen's edge
  // (clipped, so each triangle is looked at).
  const Layer wall = Wall(30.0f, 0.0f, kWidth, kHeight, 6.0f, 0.3f, 0.4f);
  Layer reaching = CrossingLayers(3, 1)[0];
  for (size_t i = 0; i < reaching.vertices.size(); i += 6) {
    reaching.vertices[i] = std::clamp(reaching.vertices[i], -0.9f, 0.9f);
    reaching.vertices[i + 1] = std::clamp(reaching.vertices[i + 1], -0.9f, 0.9f);
    reaching.vertices[i + 2] = 0.6f + reaching.vertices[i + 2] * 0.3f;
  }
  Layer behind = reaching;
  for (size_t i = 0; i < behind.vertices.size(); i += 6) {
    behind.vertices[i] = std::max(behind.vertices[i], -0.3f);  // 52 pixels from the left
  }
  Layer oneInFront = behind;
  oneInFront.vertices[2] = 0.1f;
  Layer onePast = behind;
  onePast.vertices[0] = 1.5f;
  struct Case {
    const char* name;
    const Layer& layer;
    uint64_t drawsLeftOut;
  } cases[] = {
      {"wholly behind", behind, 1},
      {"reaching past the wall's edge", reaching, 0},
      {"one corner in front", oneInFront, 0},
      {"one corner past the screen's edge", onePast, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pictures[2];
    for (bool ranked : {true, false}) {
      LayerScene scene;
      const dev::DeviceCounters& counters = scene.Device()->Counters();
      scene.Draw(wall, ranked);
      const dev::DeviceCounters before = counters;
      scene.Draw(c.layer, ranked);
      if (ranked) {
        EXPECT_EQ(counters.drawsBehind - before.drawsBehind, c.drawsLeftOut);
        if (c.drawsLeftOut != 0) {
          EXPECT_EQ(counters.trianglesRasterised, before.trianglesRasterised);
        }
      } else {
        EXPECT_EQ(counters.drawsBehind, 0u);
      }
      pictures[ranked ? 0 : 1] = scene.Scene().Pixels();
    }
    ASSERT_EQ(pictures[0], pictures[1]);
  }
}

}  // namespace nearest_first_test
}  // namespace relief3dtest
