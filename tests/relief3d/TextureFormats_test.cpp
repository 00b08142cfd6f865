// Choosing texture formats and sizes, and textures made from model pixels through the cache.
#include "relief3d/TextureFormats.h"

#include <gtest/gtest.h>

#include "relief3d/CDevice3D.h"
#include "relief3d/CTextureCache.h"
#include "relief3d/device/AdapterProfile.h"
#include "tests/relief3d/device/DeviceScene.h"

namespace relief3dtest {
namespace {

using relief3d::CheckTextureRequirements;
using relief3d::FindTextureFormat;
using relief3d::ScoreTextureFormat;

// Formats are looked up by id; an unknown id gives the table's default entry, whose format is 0.
TEST(TextureFormats, TableHoldsEveryFormatOnce) {
  std::set<uint32_t> ids;
  for (const auto& e : relief3d::kTextureFormats) ids.insert(e.format);
  EXPECT_EQ(ids.size(), 27u);
  EXPECT_EQ(FindTextureFormat(6).channels[1], 1u);
  EXPECT_EQ(FindTextureFormat(99).format, 0u);  // the default entry
  EXPECT_EQ(FindTextureFormat(22).type, 4u);
}

TEST(TextureFormats, ScoresFollowTheChannelWidths) {
  const auto& r5g6b5 = FindTextureFormat(4);
  // A lower score means a closer match: 0 is an exact match, and kScoreNever rules a candidate
  // out.
  EXPECT_EQ(ScoreTextureFormat(r5g6b5, FindTextureFormat(5)), 65536u);
  EXPECT_EQ(ScoreTextureFormat(r5g6b5, FindTextureFormat(2)), 264u);
  EXPECT_EQ(ScoreTextureFormat(r5g6b5, r5g6b5), 0u);
  EXPECT_EQ(ScoreTextureFormat(r5g6b5, FindTextureFormat(1)), relief3d::kScoreNever);  // no candidate
  EXPECT_EQ(ScoreTextureFormat(r5g6b5, FindTextureFormat(21)), relief3d::kScoreNever);  // depth
  EXPECT_EQ(ScoreTextureFormat(FindTextureFormat(6), FindTextureFormat(4)), 16777216u + 1u);  // no alpha, green one bit wider
  // A colour format may stand in for a palette format.
  EXPECT_NE(ScoreTextureFormat(FindTextureFormat(12), FindTextureFormat(2)), relief3d::kScoreNever);
}

// CheckTextureRequirements completes the fields in place, and -1 leaves the choice to it.
struct Request {
  int32_t width, height, levels;
  uint32_t format;
};

// The request's fields go in by pointer, so r holds the adjusted sizes, level count and format
// afterwards.
dev::Result Check(DeviceScene& scene, Request& r, uint32_t usage = 0, uint32_t pool = 0) {
  return CheckTextureRequirements(scene.Device(), &r.width, &r.height, &r.levels, usage, &r.format,
                                  pool);
}

TEST(TextureFormats, SizesAreCompletedClampedAndRounded) {
  // Worked cases: the 0x2 cap rounds 100 up to 128, and 5000×3000 is cut to the 2048 maximum. An
  // aspect limit of 2 brings 400 down to 200 against a height of 100. The 0x20 cap shrinks 64×16
  // to its smaller side, giving 16×16. With mipmaps, 64×16 gets 7 levels (64, 32, 16, 8, 4, 2, 1,
  // counted down the longer side). A width of 60 gets a single level.
  struct Case {
    const char* name;
    uint32_t textureCaps;
    uint32_t maxAspect;
    Request in;
    Request out;
  } cases[] = {
      {"no sizes", 0, 0, {-1, -1, -1, 4}, {256, 256, 1, 4}},
      {"width only", 0, 0, {100, -1, -1, 4}, {100, 100, 1, 4}},
      {"height only, power of two", 0x2, 0, {-1, 100, -1, 4}, {128, 128, 1, 4}},
      {"width only, power of two", 0x2, 0, {100, -1, -1, 4}, {128, 128, 1, 4}},
      {"zero counts as one", 0, 0, {0, 5, -1, 4}, {1, 5, 1, 4}},
      {"clamped to the maximum", 0, 0, {5000, 3000, -1, 4}, {2048, 2048, 1, 4}},
      {"aspect ratio", 0, 2, {400, 100, -1, 4}, {200, 100, 1, 4}},
      {"square only", 0x20, 0, {64, 16, -1, 4}, {16, 16, 1, 4}},
      {"mipmaps", 0x4002, 0, {64, 16, -1, 4}, {64, 16, 7, 4}},
      {"mipmaps, fewer asked", 0x4000, 0, {64, 16, 3, 4}, {64, 16, 3, 4}},
      {"mipmaps need powers of two", 0x4000, 0, {60, 16, -1, 4}, {60, 16, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hook and the scene are made inside the loop, so each case starts from its own caps and
    // aspect limit.
    dev::DeviceTestHook hook;
    hook.Profile().textureCaps = c.textureCaps;
    hook.Profile().maxTextureAspectRatio = c.maxAspect;
    DeviceScene scene(8, 8);
    Request r = c.in;
    ASSERT_EQ(Check(scene, r), dev::kOk);
    EXPECT_EQ(r.width, c.out.width);
    EXPECT_EQ(r.height, c.out.height);
    EXPECT_EQ(r.levels, c.out.levels);
    EXPECT_EQ(r.format, c.out.format);
  }
}

TEST(TextureFormats, TheClosestSupportedFormatIsChosen) {
  dev::DeviceTestHook hook;
  // For a format-4 request with 5 and 2 offered, format 2 scores 264 and format 5 scores 65536, so
  // the lower score picks 2.
  hook.Profile().textureFormats = {5, 2};
  DeviceScene scene(8, 8);
  Request r{16, 16, -1, 4};
  ASSERT_EQ(Check(scene, r), dev::kOk);
  EXPECT_EQ(r.format, 2u);
  // Profile edits made after the scene was built still reach the next check.
  hook.Profile().textureFormats = {16, 17, 18};
  Request block{5, 6, -1, 4};
  ASSERT_EQ(Check(scene, block), dev::kErrNotAvailable);  // none of them is a candidate
  // When 16 itself is offered, the exact match is kept over format 4.
  hook.Profile().textureFormats = {4, 16};
  Request exact{5, 6, -1, 16};
  ASSERT_EQ(Check(scene, exact), dev::kOk);
  EXPECT_EQ(exact.format, 16u);
  EXPECT_EQ(exact.width, 8);  // block formats round sides up to 4
  EXPECT_EQ(exact.height, 8);
}

TEST(TextureFormats, BadRequestsAreRefused) {
  DeviceScene scene(8, 8);
  Request r{16, 16, -1, 4};
  EXPECT_EQ(CheckTextureRequirements(nullptr, &r.width, &r.height, &r.levels, 0, &r.format, 0),
            dev::kErrInvalidCall);
  // A usage of 0x2 and a pool of 3 are each refused, while kUsageNotGiven passes.
  EXPECT_EQ(Check(scene, r, 0x2), dev::kErrInvalidCall);
  EXPECT_EQ(Check(scene, r, 0, 3), dev::kErrInvalidCall);
  EXPECT_EQ(Check(scene, r, relief3d::kUsageNotGiven), dev::kOk);
  dev::DeviceTestHook hook;
  // With an empty format list there is nothing to choose from, whatever the request.
  hook.Profile().textureFormats = {};
  EXPECT_EQ(Check(scene, r), dev::kErrNotAvailable);
  dev::SoftTexture* t = nullptr;
  // A null out-pointer is refused as an invalid call. With a valid pointer, the empty format list
  // still makes creation fail.
  EXPECT_EQ(relief3d::CreateTextureChecked(scene.Device(), 8, 8, -1, 0, 4, 0, nullptr),
            dev::kErrInvalidCall);
  EXPECT_EQ(relief3d::CreateTextureChecked(scene.Device(), 8, 8, -1, 0, 4, 0, &t),
            dev::kErrNotAvailable);
}

// Builds w×h 16-bit pixels as bytes, low byte first, each pixel holding value.
std::vector<uint8_t> Pixels(int w, int h, uint16_t value) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {uint8_t(value), uint8_t(value >> 8)});
  return bytes;
}

TEST(TextureCache, OnlyLevelZeroGetsThePixels) {
  dev::DeviceTestHook hook;
  // The 0x4000 cap without 0x2 allows mipmaps, and the sides here are already powers of two.
  hook.Profile().textureCaps = 0x4000;
  DeviceScene scene(8, 8);
  relief3d::CDevice3D state;
  state.Attach(nullptr, scene.Device());
  // Each row of 4 pixels holds its own value.
  std::vector<uint8_t> px;
  // Row y holds 0x1000 × (y + 1), so the pixel at index 2*4+1 (column 1, row 2) holds 0x3000.
  for (int y = 0; y < 4; ++y) {
    const std::vector<uint8_t> row = Pixels(4, 1, static_cast<uint16_t>(0x1000 * (y + 1)));
    px.insert(px.end(), row.begin(), row.end());
  }
  dev::SoftTexture* t = state.CreateTextureFromPixels(4, 4, 4, px.data());
  ASSERT_NE(t, nullptr);
  // A 4×4 texture gets a full chain of 4, 2 and 1 pixels: 3 levels.
  ASSERT_EQ(t->LevelCount(), 3u);
  EXPECT_EQ(t->Level(0)->Pixels()[2 * 4 + 1], 0x3000);
  // Level 1 reads 0, because the lower levels are not filled from the pixels.
  EXPECT_EQ(t->Level(1)->Pixels()[0], 0);
  t->Release();
  // A zero height makes no texture.
  EXPECT_EQ(state.CreateTextureFromPixels(4, 0, 4, px.data()), nullptr);
}

TEST(TextureCache, KeepsOpaqueFailuresAndRefusesAlphaWithoutTheFormat) {
  // Counted before the scope, so the check after it shows that the device, the cache and its
  // textures left no object alive.
  const int64_t live = dev::LiveDeviceObjects();
  {
    DeviceScene scene(8, 8);
    relief3d::CDevice3D state;
    state.Attach(nullptr, scene.Device());
    const std::vector<uint8_t> px = Pixels(2, 2, 0x8123);
    relief3d::CTextureCache cache(&state);
    EXPECT_FALSE(cache.Find(3).has_value());
    // Without the alpha format: alpha textures are neither made nor cached.
    EXPECT_EQ(cache.GetOrCreate(3, 6, 2, 2, 0x112233, px.data()), 0);
    EXPECT_FALSE(cache.Find(3).has_value());
    state.SetAlphaTextureFormat(6);
    // Once the alpha format is set, the same request succeeds and is cached with its average
    // colour.
    ASSERT_EQ(cache.GetOrCreate(3, 6, 2, 2, 0x112233, px.data()), 1);
    auto alpha = cache.Find(3);
    ASSERT_TRUE(alpha.has_value());
    EXPECT_NE(alpha->texture, nullptr);
    EXPECT_TRUE(alpha->alpha);
    EXPECT_EQ(alpha->averageColour, 0x112233u);
    EXPECT_EQ(alpha->texture->Level(0)->Pixels()[3], 0x8123);
    // The same id again keeps the texture it has.
    EXPECT_EQ(cache.GetOrCreate(3, 4, 2, 2, 0, px.data()), 1);
    EXPECT_EQ(cache.Find(3)->texture, alpha->texture);
    {
      // A failed opaque texture is cached without one, with its average colour.
      dev::DeviceTestHook hook;
      hook.Fail(dev::DeviceCall::kCreateImageSurface);
      EXPECT_EQ(cache.GetOrCreate(150, 4, 2, 2, 0x445566, px.data()), 1);
      auto opaque = cache.Find(150);
      ASSERT_TRUE(opaque.has_value());
      EXPECT_EQ(opaque->texture, nullptr);
      EXPECT_FALSE(opaque->alpha);
      EXPECT_EQ(opaque->averageColour, 0x445566u);
      EXPECT_FALSE(cache.Find(149).has_value());  // ids in between hold nothing
      // A failed alpha texture gives 0, unlike the opaque failure above, which still left a cached
      // entry.
      hook.Fail(dev::DeviceCall::kCreateTexture);
      EXPECT_EQ(cache.GetOrCreate(4, 6, 2, 2, 0, px.data()), 0);
    }
    // Tried again, it now gets its texture.
    EXPECT_EQ(cache.GetOrCreate(150, 4, 2, 2, 0x445566, px.data()), 1);
    EXPECT_NE(cache.Find(150)->texture, nullptr);
    // Ids past the array's reach are refused without leaking the texture.
    EXPECT_EQ(cache.GetOrCreate(40000, 4, 2, 2, 0, px.data()), 0);
    // Clear leaves no entry for an id that was held before.
    cache.Clear();
    EXPECT_FALSE(cache.Find(3).has_value());
  }
  EXPECT_EQ(dev::LiveDeviceObjects(), live);
}

}  // namespace
}  // namespace relief3dtest
