/*
 * Tests the scene writer's limits and the layout it reports. Each case wraps one object in a
 * one-tile scene. The writer refuses, with a message, an object that has over 3999 vertices in
 * total, over 7499 indices, no sections, or sections whose streams differ in which attributes they
 * carry. It also refuses a section too large to link to the next. For a written scene, the layout
 * gives each tile's entry and block offsets, and each section's offset and first vertex.
 */
#include "tools/dc3writer/ModelFileWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace dc3writer {
namespace {

// Positions only, three values per vertex, all 1; there are no normals, texture coordinates or
// indices.
SectionSpec Plain(size_t vertices) {
  SectionSpec s;
  s.positions.assign(3 * vertices, 1);
  return s;
}

// One area of one column and one row, holding a single tile that has the given object and no
// textures.
SceneSpec OneObject(const ObjectSpec& object) {
  SceneSpec scene;
  AreaSpec area;
  area.columns = area.rows = 1;
  TileSpec tile;
  tile.objects.push_back(object);
  area.tiles.push_back(tile);
  scene.areas.push_back(area);
  return scene;
}

// What the tile builder cannot place is refused before anything is written.
TEST(ModelFileWriter, RefusesWhatTheTileBuilderCannotPlace) {
  struct Case {
    const char* label;
    ObjectSpec object;
    const char* reason;  // empty: accepted
  };
  ObjectSpec limit;
  limit.sections = {Plain(3999)};
  ObjectSpec tooMany;
  // Two sections of 2000 vertices make 4000 in the object, so the vertex limit counts across
  // sections.
  tooMany.sections = {Plain(2000), Plain(2000)};
  ObjectSpec indices;
  indices.sections = {Plain(3)};
  indices.sections[0].indices.assign(7500, 0);
  ObjectSpec bigLast;
  // 18 030 bytes is a 30-byte section header plus 3000 vertices × 3 × 2 bytes of positions. It is
  // accepted because the section is last in its object.
  bigLast.sections = {Plain(3), Plain(3000)};
  ObjectSpec mixed;
  mixed.sections = {Plain(3), Plain(3)};
  mixed.sections[1].normals.assign(9, 0);
  ObjectSpec none;
  const Case cases[] = {
      {"3999 vertices", limit, ""},
      {"4000 vertices", tooMany, "over 3999 vertices"},
      {"7500 indices", indices, "over 7499 indices"},
      {"a last section of 18 030 bytes", bigLast, ""},
      {"no sections", none, "no sections"},
      {"streams differ", mixed, "streams differ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string bytes;
    std::string error;
    const bool written = WriteScene(OneObject(c.object), bytes, nullptr, &error);
    if (std::string(c.reason).empty()) {
      EXPECT_TRUE(written) << error;
    } else {
      EXPECT_FALSE(written);
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  ObjectSpec overLink;
  // Three thousand vertices with normals and texture coordinates, followed by another section, are
  // refused with a message naming 32 768. The plain 3000-vertex last section above was accepted.
  overLink.sections = {Plain(3000), Plain(3)};
  overLink.sections[0].normals.assign(9000, 0);
  overLink.sections[0].texCoords.assign(6000, 0);
  overLink.sections[1].normals.assign(9, 0);
  overLink.sections[1].texCoords.assign(6, 0);
  std::string bytes;
  std::string error;
  EXPECT_FALSE(WriteScene(OneObject(overLink), bytes, nullptr, &error));
  EXPECT_NE(error.find("32 768"), std::string::npos) << error;
}

TEST(ModelFileWriter, ReportsWhereRecordsLanded) {
  ObjectSpec object;
  object.sections = {Plain(3), Plain(4)};
  object.sections[1].texture = 0;
  SceneSpec scene = OneObject(object);
  TextureSpec texture;
  texture.width = texture.height = 1;
  texture.pixels = {0xF800};
  scene.areas[0].tiles[0].textures = {texture};
  std::string bytes;
  FileLayout layout;
  ASSERT_TRUE(WriteScene(scene, bytes, &layout, nullptr));
  const TilePlace* tile = layout.Find(0, 0, 0);
  ASSERT_NE(tile, nullptr);
  // The tile entry follows the 72-byte file header and a 40-byte area record, and block one
  // follows the 70-byte entry.
  EXPECT_EQ(tile->entryOffset, 72u + 40u);
  EXPECT_EQ(tile->block1Offset, 72u + 40u + 70u);
  // Object header 37, sections of 30 + 18 and 30 + 24 bytes.
  EXPECT_EQ(tile->block1Size, 37u + 48u + 54u);
  ASSERT_EQ(tile->objects.size(), 1u);
  // The offset is relative to block one: the 37-byte object header plus the first section's 48
  // bytes.
  EXPECT_EQ(tile->objects[0].sections[1].offset, 37u + 48u);
  // firstVertex counts the vertices of earlier sections in the object; here the first section has
  // 3.
  EXPECT_EQ(tile->objects[0].sections[1].firstVertex, 3u);
  EXPECT_EQ(tile->block2Offset, tile->block1Offset + tile->block1Size);
  // Block two holds the texture: 13 bytes plus its single 2-byte pixel.
  EXPECT_EQ(tile->block2Size, 13u + 2u);
  EXPECT_EQ(bytes.size(), size_t{tile->block2Offset} + tile->block2Size);
  // The first section links to the second; the second is last.
  EXPECT_EQ(static_cast<uint8_t>(bytes[tile->block1Offset + 37]), 48);
  EXPECT_EQ(static_cast<uint8_t>(bytes[tile->block1Offset + 37 + 48 + 1]), 0x80);
  // A tile the scene does not hold gives null.
  EXPECT_EQ(layout.Find(0, 1, 0), nullptr);
}

}  // namespace
}  // namespace dc3writer
