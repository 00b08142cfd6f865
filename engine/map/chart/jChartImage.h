// Chart memory image: a chart body written once beside its map and mapped back read-only on
// later loads, so the body is paged in from storage and never occupies the heap. The file is a
// 212-byte header followed by the body exactly as it lies in memory; every position inside the
// body counts from the body's start, so the body works at whatever address it is mapped.
//
// Header (little-endian, offsets from the start of the file):
// | offset | bytes | field                                                                    |
// |--------|-------|--------------------------------------------------------------------------|
// | 0      | 8     | "DCM0" "0500"                                                            |
// | 8      | 4     | image identifier, chosen by the caller (the archive entry's DOS stamp)   |
// | 12     | 4     | reserved, 0                                                              |
// | 16     | 4     | body size in bytes                                                       |
// | 20     | 16    | the chart's header block, as read from its stream                        |
// | 36     | 6     | datum name, zero-padded                                                  |
// | 42     | 2     | projection kind, 1 (Mercator)                                            |
// | 44     | 56    | seven doubles: anchor latitude, anchor longitude (radians), scale, phi0  |
// |        |       | (radians), pixels per mm, a copy of the scale, 0.0 (the last two unread) |
// | 100    | 32    | pixel box: four doubles x0, y0, x1, y1                                   |
// | 132    | 36    | the nine counts, in the chart's order                                    |
// | 168    | 36    | nine section offsets (bytes, records, texts, points, objects, blocks 1,  |
// |        |       | blocks 2, attribute lists, features): distance from the body start + 4,  |
// |        |       | or 0 for an absent section                                               |
// | 204    | 4     | header sum (jImageHeaderSum)                                             |
// | 208    | 4     | body sum: every body byte added as an unsigned value                     |
// | 212    | size  | the body                                                                 |
//
// The sums catch a damaged or truncated copy, not a forged one: what the header says about the
// body is checked against the body's size, and the chart's references are checked once more
// after mapping, before anything reads through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/geometry/jProjection.h"

inline constexpr size_t kImageHeaderSize = 212;
inline constexpr char16_t kImageSuffix[] = u".mem.bin";
inline constexpr int kImageSectionCount = 9;

// Offsets of the header's fields.
inline constexpr size_t kImageMagicAt = 0;
inline constexpr size_t kImageIdentifierAt = 8;
inline constexpr size_t kImageReservedAt = 12;
inline constexpr size_t kImageBodySizeAt = 16;
inline constexpr size_t kImageHeaderBlockAt = 20;
inline constexpr size_t kImageDatumAt = 36;
inline constexpr size_t kImageKindAt = 42;
inline constexpr size_t kImageProjectionAt = 44;
inline constexpr size_t kImagePixelBoxAt = 100;
inline constexpr size_t kImageCountsAt = 132;
inline constexpr size_t kImageOffsetsAt = 168;
inline constexpr size_t kImageHeaderSumAt = 204;
inline constexpr size_t kImageBodySumAt = 208;

inline constexpr char kImageMagic[8] = {'D', 'C', 'M', '0', '0', '5', '0', '0'};
inline constexpr size_t kImageHeaderBlockSize = 16;
inline constexpr int kImageProjectionDoubles = 7;
// Added to a section's distance from the body start, so that 0 can mean "absent".
inline constexpr uint32_t kImageOffsetBias = 4;

// Everything the header holds, decoded.
struct jChartImageHeader {
  uint32_t identifier = 0;
  uint32_t reserved = 0;
  uint32_t bodySize = 0;
  uint8_t headerBlock[kImageHeaderBlockSize] = {};
  char datumName[kDatumNameSize] = {};
  uint16_t projectionKind = 0;
  double anchorLatitude = 0.0;   // radians
  double anchorLongitude = 0.0;  // radians
  double scale = 0.0;            // map-scale denominator
  double trueScaleLatitude = 0.0;  // phi0, radians
  double pixelsPerMm = 0.0;
  double pixelBox[4] = {};       // x0, y0, x1, y1
  uint32_t counts[kImageSectionCount] = {};
  uint32_t offsets[kImageSectionCount] = {};
  uint32_t headerSum = 0;
  uint32_t bodySum = 0;
};

// Writes the 212 bytes of a header (magic included, sums as given).
void jEncodeImageHeader(const jChartImageHeader& header, uint8_t out[kImageHeaderSize]);
// Reads the fields of a header; checks nothing (the magic is read by jImageMagicMatches).
void jDecodeImageHeader(const uint8_t in[kImageHeaderSize], jChartImageHeader& header);
bool jImageMagicMatches(const uint8_t in[kImageHeaderSize]);

// The wrapping sum of the body size, the datum-name bytes, the projection kind, the fourteen
// 32-bit words of the projection block, the eight of the pixel box, the counts and the offsets,
// all as they stand in the encoded header.
uint32_t jImageHeaderSum(const uint8_t header[kImageHeaderSize]);
// The wrapping sum of size bytes taken as unsigned values.
uint32_t jImageBodySum(const uint8_t* body, size_t size);

// The image of a map's base chart: beside the map, named by the map's stem (the file name
// without a final ".zip" and then ".dcm") and ".mem.bin": "/maps/a.b.dcm.zip" ->
// "/maps/a.b.mem.bin". A dot in a folder name never shortens the name.
std::u16string jChartImagePath(std::u16string_view mapPath);
