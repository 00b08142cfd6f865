// The point-list files kept beside the program: "bookmarks.dat", "bmfinish.dat" (recent
// destinations) and "bmfavorites.dat". Two forms are read; only the text form is written.
//
// Binary form (little-endian, read only):
//   u16 magic 33, u16 count, then per point: f64 latitude and f64 longitude (radians),
//   u16 name length n (UTF-16 units, at most 255), n UTF-16 units without terminator.
// Text form (8-bit lines ending in "\n"; a trailing "\r" is ignored):
//   "1|<kind>|<code page>"   the writer always writes the kind "bookmark";
//   "<name>|<lat>|<lon>"     angles in degrees with eight decimals.
//   Lines that begin with "#" and lines with fewer than two "|" are skipped. Lines are read
//   whole, whatever their length.
//
// The names of a text file are in the code page its first line declares. The writer uses the
// interface code page when every name fits it, else UTF-8 (65001). A name cannot carry a "|" or a
// line break in this form, so those are written as spaces, and a name that begins with "#" is
// written after one space so that it is not read back as a comment.
#pragma once

#include <string_view>

#include "engine/core/points/jPointList.h"

inline constexpr char16_t kBookmarksFileName[] = u"bookmarks.dat";
inline constexpr char16_t kRecentPointsFileName[] = u"bmfinish.dat";
inline constexpr char16_t kFavoritesFileName[] = u"bmfavorites.dat";

inline constexpr uint16_t kPointListBinaryMagic = 33;
inline constexpr uint16_t kPointListMaxBinaryName = 255;  // UTF-16 units
inline constexpr int kPointListTextVersion = 1;

// Reads the file's points into list, ahead of the nodes it already holds and in file order (the
// file's first point at the head). A file read with damage (a bad first line, a skipped point
// line, a truncated record) is copied to "NAME.bad" first (KeepDamagedFile). 1 when read, also when the file does not exist (list
// unchanged) or ends early (the points before the break are kept); 0 when the file exists but is
// neither a binary point list nor text with a valid first line. interfaceCodePage decodes a text
// file whose first line declares a code page this program does not know.
int LoadPointListFile(std::u16string_view path, jPointList& list, int interfaceCodePage);

// Writes list in the text form, head first, replacing the file only when all of it was written.
// 1 when written, 0 when the file cannot be written. A code page other than 1251, 1252 or 65001
// (the drawing level reports 0 for "the system's") is taken as 65001.
int SavePointListFile(std::u16string_view path, const jPointList& list, int interfaceCodePage);
