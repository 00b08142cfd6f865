// The fixed numbers of a chart stream and of its packed records, shared by the chart reader
// (jChartStream.cpp, jChartRecords.h) and the chart writer (tools/mapwriter): the stream's head,
// the kind bits of geometry words and the count fields' masks. jChartKeys.h holds the numbers of
// the attribute lists.
#pragma once

#include <cstdint>

// ---- Stream head ----
inline constexpr uint16_t kChartStreamMagic = 25204;  // "tb"
inline constexpr uint16_t kChartStreamVersion = 256;
inline constexpr uint32_t kChartUninterpretedHeadBytes = 4 + 32;
inline constexpr int kChartDatumBytes = 6;
inline constexpr int8_t kChartMercator = 1;  // the one projection kind

// ---- Geometry words ----
// Kind bits of a feature's geometry word and of block words; the 24-bit index lies above the
// kind byte.
inline constexpr uint8_t kKindPoint = 0x01;        // a point of the point table (drawing's test)
inline constexpr uint8_t kKindObject = 0x02;       // one object record
inline constexpr uint8_t kKindParts = 0x04;        // a block of table 1
inline constexpr uint8_t kKindSubFeatures = 0x08;  // a block of table 2
inline constexpr uint8_t kKindReversed = 0x10;     // walked from the last point to the first
inline constexpr uint8_t kKindRing = 0x80;         // a sub-feature word that closes a ring
inline constexpr uint32_t kRefIndexMask = 0xFFFFFF;

// ---- Count fields ----
// Objects and blocks: a u24 whose bits 0-22 count points or words; an object's bit 23 says its
// points carry a third value.
inline constexpr uint32_t kRecordCountMask = 0x7FFFFF;
inline constexpr uint32_t kThreeValuePointsBit = 0x800000;
// Attribute lists: a u16 whose bits 0-13 count the entries.
inline constexpr uint16_t kAttrListCountMask = 0x3FFF;
