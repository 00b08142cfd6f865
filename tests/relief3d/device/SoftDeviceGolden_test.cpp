// Scenes drawn straight through the software device with fixed matrices, compared with golden
// images (scripts/update-golden redraws them), plus the pixel-exact properties behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "relief3d/device/Pipeline.h"
#include "tests/relief3d/device/DeviceScene.h"

namespace relief3dtest {
namespace {

// Every scene renders into a 64 × 64 target, so each pixels vector holds 4096 entries in row-major
// order, and index row * kSide + column picks one pixel.
constexpr uint32_t kSide = 64;
// Vertex layouts as flag sets. The strides passed to SetStreamSource follow from them: 16 bytes
// for position plus colour, 24 for position plus normal, and 24 for position, colour and one pair
// of texture coordinates.
constexpr uint32_t kPosColour = dev::kVertexDiffuse;
constexpr uint32_t kPosNormal = dev::kVertexNormal;
constexpr uint32_t kPosColourTex = dev::kVertexDiffuse | dev::kVertexTex1;

// Left-handed projection with a 60° (π/3) vertical field of view, square aspect, near plane at 1
// and far plane at 100. Points closer than 1 along the view axis fall outside the view volume.
dev::DeviceMatrix Perspective() {
  relief3d::Matrix4 m;
  relief3d::MatrixPerspectiveFovLH(m, 3.1415927f / 3.0f, 1.0f, 1.0f, 100.0f);
  return ToDevice(m);
}

// Camera at (x, y, z) looking at the origin with +Y up. All scenes that use it keep their geometry
// around the origin.
dev::DeviceMatrix LookAt(float x, float y, float z) {
  relief3d::Matrix4 m;
  relief3d::MatrixLookAtLH(m, relief3d::Vec3{x, y, z}, relief3d::Vec3{0, 0, 0},
                           relief3d::Vec3{0, 1, 0});
  return ToDevice(m);
}

// Matrices and states every scene starts from: no lighting, no culling, the given camera.
void Start(dev::SoftDevice* d, const dev::DeviceMatrix& view, const dev::DeviceMatrix& projection,
           uint32_t clearColour) {
  // The world transform is identity, so vertex positions are world positions. With identity view
  // and projection as well, x and y are clip coordinates in −1..1 and z goes straight to depth.
  const dev::DeviceMatrix identity = Identity();
  ASSERT_EQ(d->SetTransform(dev::kTransformWorld, &identity, dev::kValueFloat), dev::kOk);
  ASSERT_EQ(d->SetTransform(dev::kTransformView, &view, dev::kValueFloat), dev::kOk);
  ASSERT_EQ(d->SetTransform(dev::kTransformProjection, &projection, dev::kValueFloat), dev::kOk);
  // Lighting and culling are off, so vertex colours are used as given and triangles of either
  // winding are drawn.
  ASSERT_EQ(d->SetRenderState(dev::kStateLighting, 0), dev::kOk);
  ASSERT_EQ(d->SetRenderState(dev::kStateCullMode, dev::kCullNone), dev::kOk);
  // These blend factors only matter in the tests that set kStateAlphaBlend to 1. There a source
  // alpha of a gives a·src + (1−a)·dest.
  ASSERT_EQ(d->SetRenderState(dev::kStateSrcBlend, dev::kBlendSrcAlpha), dev::kOk);
  ASSERT_EQ(d->SetRenderState(dev::kStateDestBlend, dev::kBlendInvSrcAlpha), dev::kOk);
  // Stage 0 multiplies texture colour by vertex colour and takes alpha from the texture. Tests
  // that need vertex alpha switch kStageAlphaArg1 to diffuse afterwards.
  ASSERT_EQ(d->SetTextureStageState(0, dev::kStageColourOp, dev::kOpModulate), dev::kOk);
  ASSERT_EQ(d->SetTextureStageState(0, dev::kStageColourArg1, dev::kArgTexture), dev::kOk);
  ASSERT_EQ(d->SetTextureStageState(0, dev::kStageColourArg2, dev::kArgDiffuse), dev::kOk);
  ASSERT_EQ(d->SetTextureStageState(0, dev::kStageAlphaOp, dev::kOpSelectArg1), dev::kOk);
  ASSERT_EQ(d->SetTextureStageState(0, dev::kStageAlphaArg1, dev::kArgTexture), dev::kOk);
  // Depth is cleared to 1.0 together with the colour. The overlapping-quads test relies on this
  // when depth, not draw order, picks the nearer surface.
  ASSERT_EQ(d->Clear(0, nullptr, dev::kClearTarget | dev::kClearDepth, clearColour, 1.0f, 0),
            dev::kOk);
  // BeginScene comes last, so every caller issues its draws and then EndScene. A failed ASSERT in
  // here returns only from Start, and the calling test carries on.
  ASSERT_EQ(d->BeginScene(), dev::kOk);
}

// A quad of two triangles (0,1,2), (0,2,3) in position + colour vertices.
std::vector<float> Quad(float x0, float y0, float x1, float y1, float z, uint32_t colour) {
  // ColourBits turns the 32-bit colour into the float that fills the fourth slot of each position
  // + colour vertex.
  const float c = ColourBits(colour);
  // Six unindexed vertices of four floats. The first triangle is (x0,y0), (x1,y0), (x1,y1), so
  // drawing one primitive covers only the lower-right half of the rectangle.
  return {x0, y0, z, c, x1, y0, z, c, x1, y1, z, c, x0, y0, z, c, x1, y1, z, c, x0, y1, z, c};
}

// A cube spanning −1..1 on each axis, lit by one directional light plus ambient, seen from (2.5,
// 3, −4) so three faces are visible.
void LitBox(DeviceScene& scene, float intensity) {
  dev::SoftDevice* d = scene.Device();
  Start(d, LookAt(2.5f, 3.0f, -4.0f), Perspective(), 0x000000);
  // Six faces of four vertices: position and outward normal.
  std::vector<float> v;
  std::vector<uint16_t> idx;
  const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    // Two axes across the face.
    float u[3] = {n[f][1], n[f][2], n[f][0]};
    float w[3] = {n[f][1] * u[2] - n[f][2] * u[1], n[f][2] * u[0] - n[f][0] * u[2],
                  n[f][0] * u[1] - n[f][1] * u[0]};
    const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Each vertex takes six floats, so dividing by 6 gives the index of this face's first vertex:
    // 0, 4, 8, … 20.
    const uint16_t base = static_cast<uint16_t>(v.size() / 6);
    for (const auto& k : corners) {
      for (int a = 0; a < 3; ++a) v.push_back(n[f][a] + k[0] * u[a] + k[1] * w[a]);
      for (int a = 0; a < 3; ++a) v.push_back(n[f][a]);
    }
    // Two triangles per face over the face's four corners. Six faces give 24 vertices, 36 indices
    // and 12 triangles, which is what the draw call at the end requests.
    for (int t : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<uint16_t>(base + t));
  }
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, kPosNormal), 24), dev::kOk);
  ASSERT_EQ(d->SetIndices(scene.Indices(idx)), dev::kOk);
  // The material and light as the library builds them: colour × 0.3 diffuse, × 0.7 ambient.
  dev::Material m;
  // Diffuse and ambient alpha are 0, and the light's diffuse alpha is 0 as well.
  m.diffuse = {200 / 255.0f * 0.3f, 120 / 255.0f * 0.3f, 60 / 255.0f * 0.3f, 0};
  m.ambient = {200 / 255.0f * 0.7f, 120 / 255.0f * 0.7f, 60 / 255.0f * 0.7f, 0};
  m.power = 1.0f;
  ASSERT_EQ(d->SetMaterial(&m, dev::kValueFloat), dev::kOk);
  dev::Light light;
  light.type = dev::kLightDirectional;
  light.diffuse = {intensity, intensity, intensity, 0};
  light.range = 424.26f;
  const float s = 1.0f / std::sqrt(3.0f);
  // The direction (1, −1, 1)/√3 has length 1, since 3 · (1/3) = 1. The light points down and
  // towards +X and +Z.
  light.direction = {s, -s, s};
  ASSERT_EQ(d->SetLight(0, &light, dev::kValueFloat), dev::kOk);
  ASSERT_EQ(d->LightEnable(0, 1), dev::kOk);
  // The ambient grey follows the intensity. At 1.0 the channel is 255, giving 0xFFFFFF. At 0.5,
  // 127.5 truncates to 127, giving 0x7F7F7F.
  const uint32_t channel = static_cast<uint32_t>(255 * intensity) & 0xFF;
  ASSERT_EQ(d->SetRenderState(dev::kStateAmbient, channel * 0x010101), dev::kOk);
  // Lighting is re-enabled here because Start turned it off.
  ASSERT_EQ(d->SetRenderState(dev::kStateLighting, 1), dev::kOk);
  ASSERT_EQ(d->SetRenderState(dev::kStateNormalizeNormals, 1), dev::kOk);
  // 24 vertices starting at vertex 0, and 12 triangles read from index 0 on.
  ASSERT_EQ(d->DrawIndexedPrimitive(dev::kTriangleList, 0, 0, 24, 0, 12), dev::kOk);
  ASSERT_EQ(d->EndScene(), dev::kOk);
}

TEST(SoftDeviceGolden, LitBoxAtFullAndHalfIntensity) {
  DeviceScene full(kSide, kSide);
  LitBox(full, 1.0f);
  EXPECT_TRUE(full.Golden("lit_box_1.0.png"));
  DeviceScene half(kSide, kSide);
  LitBox(half, 0.5f);
  EXPECT_TRUE(half.Golden("lit_box_0.5.png"));
  // The two intensities must produce different pixels, so the two goldens cannot both pass by
  // matching the same image.
  EXPECT_NE(full.Pixels(), half.Pixels());
}

TEST(SoftDeviceGolden, OverlappingQuadsInBothOrdersKeepTheNearerOne) {
  std::vector<uint16_t> images[2];
  for (int order = 0; order < 2; ++order) {
    DeviceScene scene(kSide, kSide);
    dev::SoftDevice* d = scene.Device();
    Start(d, Identity(), Identity(), 0x202020);
    // The red quad sits at depth 0.3 and the blue one at 0.6, and their rectangles partly overlap.
    // In the overlap only the depth test can decide which colour stays.
    dev::SoftBuffer* nearQuad = scene.Vertices(Quad(-0.8f, -0.5f, 0.3f, 0.6f, 0.3f, 0xFFE02020), kPosColour);
    dev::SoftBuffer* farQuad = scene.Vertices(Quad(-0.3f, -0.7f, 0.8f, 0.4f, 0.6f, 0xFF2040E0), kPosColour);
    // Order 0 draws the near quad first and order 1 draws the far quad first.
    dev::SoftBuffer* sequence[2] = {order == 0 ? nearQuad : farQuad, order == 0 ? farQuad : nearQuad};
    for (dev::SoftBuffer* q : sequence) {
      ASSERT_EQ(d->SetStreamSource(0, q, 16), dev::kOk);
      ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 2), dev::kOk);
    }
    ASSERT_EQ(d->EndScene(), dev::kOk);
    images[order] = scene.Pixels();
    // Only the first order is compared with the golden. The second must match it pixel for pixel.
    if (order == 0) {
      EXPECT_TRUE(scene.Golden("overlapping_quads.png"));
    }
  }
  EXPECT_EQ(images[0], images[1]);
}

TEST(SoftDeviceGolden, TriangleCrossingTheNearPlaneIsClipped) {
  DeviceScene scene(kSide, kSide);
  dev::SoftDevice* d = scene.Device();
  // The eye is at z = −3 and looks towards +Z. The first two corners are 3 units ahead of it,
  // while the third, at z = −6, is 3 units behind. The triangle therefore crosses the near plane
  // at distance 1.
  Start(d, LookAt(0.0f, 0.5f, -3.0f), Perspective(), 0x000040);
  // One corner lies behind the eye.
  const std::vector<float> v = {-1.5f, 0.0f, 0.0f, ColourBits(0xFFFF0000),
                                1.5f,  0.0f, 0.0f, ColourBits(0xFF00FF00),
                                0.0f,  0.2f, -6.0f, ColourBits(0xFF0000FF)};
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, kPosColour), 16), dev::kOk);
  ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 1), dev::kOk);
  ASSERT_EQ(d->EndScene(), dev::kOk);
  // A non-zero count shows the visible part is rasterised rather than the whole triangle being
  // dropped for one bad vertex.
  EXPECT_GT(d->Counters().pixelsWritten, 0u);
  EXPECT_TRUE(scene.Golden("near_plane_triangle.png"));
}

TEST(SoftDeviceGolden, OneMeshAsListStripAndFanIndexedOrNot) {
  // A convex hexagon: one colour, so every triangulation covers the same pixels.
  const float hx[6] = {-0.7f, 0.1f, 0.75f, 0.6f, -0.2f, -0.8f};
  const float hy[6] = {-0.5f, -0.8f, -0.3f, 0.55f, 0.8f, 0.3f};
  // The fan gives (0,1,2), (0,2,3), (0,3,4), (0,4,5). The strip order gives (0,1,5), (1,5,2),
  // (5,2,4), (2,4,3). The list holds the fan's triangles explicitly. Each gives four triangles
  // over the same hexagon.
  const int fan[6] = {0, 1, 2, 3, 4, 5};
  const int strip[6] = {0, 1, 5, 2, 4, 3};
  const int list[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
  struct Case {
    const char* name;
    uint32_t type;
    const int* order;
    int count;
    bool indexed;
  } cases[] = {
      {"list", dev::kTriangleList, list, 12, false}, {"list indexed", dev::kTriangleList, list, 12, true},
      {"strip", dev::kTriangleStrip, strip, 6, false}, {"strip indexed", dev::kTriangleStrip, strip, 6, true},
      {"fan", dev::kTriangleFan, fan, 6, false},     {"fan indexed", dev::kTriangleFan, fan, 6, true},
  };
  std::vector<uint16_t> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceScene scene(kSide, kSide);
    dev::SoftDevice* d = scene.Device();
    Start(d, Identity(), Identity(), 0x000000);
    std::vector<float> v;
    std::vector<uint16_t> idx;
    // Unindexed cases copy the hexagon's corners in draw order: 12 vertices for the list and 6 for
    // the strip and fan. Indexed cases store the six corners once and let the indices give the
    // order.
    const int points = c.indexed ? 6 : c.count;
    for (int i = 0; i < points; ++i) {
      const int k = c.indexed ? i : c.order[i];
      v.insert(v.end(), {hx[k], hy[k], 0.5f, ColourBits(0xFF40C080)});
    }
    // The index array is built for every case but bound only when the case is indexed.
    for (int i = 0; i < c.count; ++i) idx.push_back(static_cast<uint16_t>(c.order[i]));
    ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, kPosColour), 16), dev::kOk);
    const uint32_t primitives = 4;  // the hexagon in four triangles
    if (c.indexed) {
      ASSERT_EQ(d->SetIndices(scene.Indices(idx)), dev::kOk);
      ASSERT_EQ(d->DrawIndexedPrimitive(c.type, 0, 0, 6, 0, primitives), dev::kOk);
    } else {
      ASSERT_EQ(d->DrawPrimitive(c.type, 0, primitives), dev::kOk);
    }
    ASSERT_EQ(d->EndScene(), dev::kOk);
    // Each pixel of the hexagon is written by exactly one triangle.
    const std::vector<uint16_t> pixels = scene.Pixels();
    uint64_t covered = 0;
    // With the clear colour black, a pixel counts as covered when it is non-zero. This assumes the
    // green vertex colour never stores as 0.
    for (uint16_t p : pixels) covered += p != 0;
    // If the written count equals the covered count, no pixel was written twice and none was
    // written with a zero value.
    EXPECT_EQ(d->Counters().pixelsWritten, covered);
    // The first case sets the reference and is checked against the golden. Every later
    // triangulation must reproduce it exactly.
    if (first.empty()) {
      first = pixels;
      EXPECT_TRUE(scene.Golden("hexagon.png"));
    } else {
      EXPECT_EQ(pixels, first);
    }
  }
}

TEST(SoftDeviceGolden, TexturedQuadModulatesAndWrapsFarCoordinates) {
  DeviceScene scene(kSide, kSide);
  dev::SoftDevice* d = scene.Device();
  Start(d, LookAt(0.0f, 1.2f, -2.5f), Perspective(), 0x000000);
  // 4 × 4 texels: a red and white checker with a blue corner texel.
  std::vector<uint16_t> texels(16);
  // Texel i lies in row i / 4, column i % 4. Odd row + column sums get 0xF800 and even sums get
  // 0xFFFF.
  for (int i = 0; i < 16; ++i) texels[i] = ((i / 4 + i % 4) % 2) ? 0xF800 : 0xFFFF;
  texels[0] = 0x001F;
  dev::SoftTexture* texture = scene.Texture(4, 4, dev::kFormatR5G6B5, texels);
  ASSERT_EQ(d->SetTexture(0, texture), dev::kOk);
  const float grey = ColourBits(0xFFC0FFC0);
  // Coordinates near ±128 wrap to the same texels as near 0.
  const std::vector<float> v = {-1, 0, -1, grey, 125.5f, -128.0f,  1, 0, -1, grey, 128.0f, -128.0f,
                                1,  0, 1,  grey, 128.0f, -125.5f,  -1, 0, -1, grey, 125.5f, -128.0f,
                                1,  0, 1,  grey, 128.0f, -125.5f,  -1, 0, 1,  grey, 125.5f, -125.5f};
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, kPosColourTex), 24), dev::kOk);
  ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 2), dev::kOk);
  ASSERT_EQ(d->EndScene(), dev::kOk);
  EXPECT_TRUE(scene.Golden("textured_quad.png"));
}

TEST(SoftDeviceGolden, OneBitAlphaTextureBlendsOverTheBackground) {
  DeviceScene scene(kSide, kSide);
  dev::SoftDevice* d = scene.Device();
  Start(d, Identity(), Identity(), 0x3060A0);
  // Background: a green band drawn first, untextured.
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(Quad(-1.0f, -0.3f, 1.0f, 0.3f, 0.8f, 0xFF30C030), kPosColour), 16),
            dev::kOk);
  ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 2), dev::kOk);
  // 8 × 8 texels: an opaque yellow ring, transparent elsewhere.
  std::vector<uint16_t> texels(64, 0x0000);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // r2 is four times the squared distance from the texel to the texture centre (3.5, 3.5).
      // Texel (3,3) gives 1 + 1 = 2 and lies in the hole. Texel (0,3) gives 49 + 1 = 50 and lies
      // on the ring's outer edge.
      const int r2 = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
      // Alpha bit set, red and green at full 31, blue 0.
      if (r2 >= 16 && r2 <= 50) texels[y * 8 + x] = 0x8000 | (31 << 10) | (31 << 5);
    }
  }
  ASSERT_EQ(d->SetTexture(0, scene.Texture(8, 8, dev::kFormatA1R5G5B5, texels)), dev::kOk);
  ASSERT_EQ(d->SetRenderState(dev::kStateAlphaBlend, 1), dev::kOk);
  const float white = ColourBits(0xFFFFFFFF);
  // v = 0 maps to the top edge (y = 0.8) and v = 1 to the bottom, so the texture is not flipped on
  // screen.
  const std::vector<float> v = {-0.8f, -0.8f, 0.5f, white, 0, 1,  0.8f, -0.8f, 0.5f, white, 1, 1,
                                0.8f,  0.8f,  0.5f, white, 1, 0,  -0.8f, -0.8f, 0.5f, white, 0, 1,
                                0.8f,  0.8f,  0.5f, white, 1, 0,  -0.8f, 0.8f, 0.5f, white, 0, 0};
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, kPosColourTex), 24), dev::kOk);
  ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 2), dev::kOk);
  ASSERT_EQ(d->EndScene(), dev::kOk);
  const std::vector<uint16_t> pixels = scene.Pixels();
  EXPECT_EQ(pixels[2 * kSide + 2], dev::PixelFromRgb(0x3060A0));  // transparent corner texel
  // Pixel (32, 32) samples near texel (3.5, 3.5), inside the hole where alpha is 0. It also lies
  // within the band's y range of −0.3..0.3, so the band's colour must survive the blend.
  EXPECT_EQ(pixels[32 * kSide + 32], dev::PixelFromRgb(0x30C030));  // ring's hole shows the band
  EXPECT_TRUE(scene.Golden("alpha_texture.png"));
}

TEST(SoftDeviceGolden, TrianglesSharingAnEdgeWriteEachPixelOnce) {
  DeviceScene scene(kSide, kSide);
  dev::SoftDevice* d = scene.Device();
  Start(d, Identity(), Identity(), 0x000000);
  // A quadrilateral off the pixel grid, split along a slanted diagonal; blending adds a second
  // write so any pixel written twice would show.
  const float c = ColourBits(0x80FFFFFF);
  // The shared edge runs from (−0.713, −0.61) to (0.667, 0.733) and is the second and third vertex
  // of both triangles.
  const std::vector<float> v = {-0.713f, -0.61f, 0.5f, c, 0.521f, -0.802f, 0.5f, c,
                                0.667f,  0.733f, 0.5f, c, -0.713f, -0.61f, 0.5f, c,
                                0.667f,  0.733f, 0.5f, c, -0.59f,  0.41f,  0.5f, c};
  ASSERT_EQ(d->SetRenderState(dev::kStateAlphaBlend, 1), dev::kOk);
  // With no texture involved, alpha now comes from the vertex colour's 0x80. One write over black
  // gives about half white, and a second write would give about three quarters.
  ASSERT_EQ(d->SetTextureStageState(0, dev::kStageAlphaArg1, dev::kArgDiffuse), dev::kOk);
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, kPosColour), 16), dev::kOk);
  ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 2), dev::kOk);
  ASSERT_EQ(d->EndScene(), dev::kOk);
  std::set<uint16_t> colours;
  uint64_t covered = 0;
  for (uint16_t p : scene.Pixels()) {
    if (p != 0) colours.insert(p), ++covered;
  }
  EXPECT_EQ(d->Counters().pixelsWritten, covered);
  EXPECT_EQ(colours.size(), 1u);  // half white everywhere, never three quarters
  EXPECT_EQ(d->Counters().trianglesRasterised, 2u);
  EXPECT_TRUE(scene.Golden("shared_edge.png"));
}

// Thin slivers fanned around an off-grid centre, with edges of every slope sign, some clipped
// at the target's sides: the rows' spans leave no gap between neighbours and write
// no pixel twice, and the fan covers what the same polygon as a strip covers.
TEST(SoftDeviceGolden, SliversInEveryDirectionMeetWithoutGapsOrOverlaps) {
  constexpr int kSlivers = 37;
  const float cx = 0.0731f;
  const float cy = -0.0457f;
  std::vector<float> rim;
  for (int i = 0; i < kSlivers; ++i) {
    // The rim angles are shifted by 0.01 rad. The ellipse's x reach of 1.27 passes ±1 on both
    // sides, while its y reach of 0.83 about cy stays inside the target.
    const double angle = 2.0 * 3.14159265358979 * i / kSlivers + 0.01;
    // An ellipse reaching beyond the left and right sides.
    rim.push_back(static_cast<float>(cx + 1.27 * std::cos(angle)));
    rim.push_back(static_cast<float>(cy + 0.83 * std::sin(angle)));
  }
  const float c = ColourBits(0x80FFFFFF);
  // A failed ASSERT inside the lambda returns from the lambda only. The comparisons afterwards
  // then run on whatever was filled in.
  auto draw = [&](bool fan, std::vector<uint16_t>& pixels, uint64_t& written) {
    DeviceScene scene(kSide, kSide);
    dev::SoftDevice* d = scene.Device();
    Start(d, Identity(), Identity(), 0x000000);
    ASSERT_EQ(d->SetRenderState(dev::kStateAlphaBlend, 1), dev::kOk);
    ASSERT_EQ(d->SetTextureStageState(0, dev::kStageAlphaArg1, dev::kArgDiffuse), dev::kOk);
    std::vector<float> v;
    auto add = [&](float x, float y) { v.insert(v.end(), {x, y, 0.5f, c}); };
    for (int i = 0; i < kSlivers; ++i) {
      // j wraps to 0 after the last rim point, so the fan's final sliver closes the ring.
      const int j = (i + 1) % kSlivers;
      if (fan) {
        add(cx, cy);
      } else if (i == 0 || j == 0) {
        continue;  // the strip's triangles all start at rim point 0
      } else {
        add(rim[0], rim[1]);
      }
      add(rim[2 * i], rim[2 * i + 1]);
      add(rim[2 * j], rim[2 * j + 1]);
    }
    // Three vertices of four floats each make 12 floats per triangle.
    const auto triangles = static_cast<uint32_t>(v.size() / 12);
    ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(v, kPosColour), 16), dev::kOk);
    ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, triangles), dev::kOk);
    ASSERT_EQ(d->EndScene(), dev::kOk);
    pixels = scene.Pixels();
    written = d->Counters().pixelsWritten;
  };
  std::vector<uint16_t> fanPixels;
  std::vector<uint16_t> stripPixels;
  uint64_t fanWritten = 0;
  uint64_t stripWritten = 0;
  draw(true, fanPixels, fanWritten);
  draw(false, stripPixels, stripWritten);
  std::set<uint16_t> colours;
  uint64_t covered = 0;
  for (uint16_t p : fanPixels) {
    if (p != 0) colours.insert(p), ++covered;
  }
  EXPECT_EQ(colours.size(), 1u);  // half white everywhere: no pixel written twice
  EXPECT_EQ(fanWritten, covered);
  EXPECT_EQ(stripWritten, covered);
  // Both tilings must write the same count and leave identical images.
  EXPECT_EQ(fanPixels, stripPixels);
}

TEST(SoftDeviceGolden, UntouchedPixelsKeepTheClearColour) {
  DeviceScene scene(kSide, kSide);
  dev::SoftDevice* d = scene.Device();
  Start(d, Identity(), Identity(), 0x336699);
  ASSERT_EQ(d->SetStreamSource(0, scene.Vertices(Quad(-0.4f, -0.2f, 0.1f, 0.5f, 0.5f, 0xFFFFFFFF), kPosColour), 16),
            dev::kOk);
  // One primitive draws only the first triangle of the quad, leaving the other half of the
  // rectangle cleared.
  ASSERT_EQ(d->DrawPrimitive(dev::kTriangleList, 0, 1), dev::kOk);
  ASSERT_EQ(d->EndScene(), dev::kOk);
  uint64_t clear = 0;
  for (uint16_t p : scene.Pixels()) clear += p == dev::PixelFromRgb(0x336699);
  EXPECT_GT(d->Counters().pixelsWritten, 0u);
  // A white pixel never matches the clear colour, so cleared pixels plus written pixels must add
  // up to all 4096.
  EXPECT_EQ(clear, kSide * kSide - d->Counters().pixelsWritten);
  EXPECT_TRUE(scene.Golden("cleared_target.png"));
}

}  // namespace
}  // namespace relief3dtest
