// The atlas: the map table saved in the program folder, so that start-up knows every map's
// coverage, scale and titles without opening each map archive.
//
// File "atlas" (little-endian):
//   u32 49 | u32 entry count | i32 current index (written, not read back)
// then per entry (only map-table entries that have a map set):
//   u16 path length in UTF-16 units with its zero | u16 version | u16 subversion | u16 code page
//   | u16 title length in bytes with its zero | u16 localised-title length | u16 copyright length
//   | i32 coverage point count | i32 scale | i32 min latitude | i32 min longitude
//   | i32 max latitude | i32 max longitude | u32 hidden-layer mask | i32 maximum scale
//   | point count x (i32 latitude, i32 longitude), tenths of an arc-second
//   | the path, UTF-16 with its zero | title | localised title | copyright (8-bit, with zeros)
//
// A map inside the program folder is named by its path relative to the folder, so a copied
// program folder opens its own maps; any other map by its whole path. Paths read back relative
// are joined to the program folder; whole paths of older atlases still read.
//
// The file is written whole to a temporary file and renamed over the old one. On reading, every
// count and length is checked against the bytes that remain before anything is allocated, so a
// truncated or inflated file is refused and the table in memory stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class jContext;

inline constexpr char16_t kAtlasFileName[] = u"atlas";
inline constexpr uint32_t kAtlasMagic = 49;
inline constexpr size_t kAtlasHeaderBytes = 12;
// The fixed part of an entry: seven 16-bit values and eight 32-bit values.
inline constexpr size_t kAtlasEntryHeadBytes = 7 * 2 + 8 * 4;
static_assert(kAtlasEntryHeadBytes == 46);
// An atlas larger than this is not ours.
inline constexpr int64_t kMaxAtlasBytes = 64 * 1024 * 1024;

// The name the atlas keeps for the map at mapPath (a whole path) with the program folder
// programFolder (a whole path ending in '/'), and the whole path an atlas name stands for.
std::u16string_view AtlasPathOf(std::u16string_view mapPath, std::u16string_view programFolder);
std::u16string MapPathOfAtlas(std::u16string_view atlasPath, std::u16string_view programFolder);

// Writes the map table to the program folder's "atlas": 1 ok (at once, without force, when the
// atlas is up to date), 0 when the file could not be written (the old file stays). Each written
// entry first takes its open map set's hidden-layer mask.
int WriteAtlas(jContext& context, bool force);

// Replaces the map table with the atlas under LockMapData: 1 when replaced, 0 when the file is
// missing, broken or foreign, memory runs out or the lock cannot be taken (the old table stays).
// Every entry whose map file exists gets an unopened map set with its titles, version, code page
// and maximum scale; an entry whose file is missing keeps none and the atlas is then not up to
// date.
int LoadAtlas(jContext& context);
