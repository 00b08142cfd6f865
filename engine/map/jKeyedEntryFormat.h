// The head of a keyed map-archive entry (the "address" entry is one), shared by the reader
// (jChartSet::ReadEntry) and the writer (tools/mapwriter):
//   u16 880, u32 record count n,
//   n x (i32 key, u32 data offset, u32 data size)   -- offsets count from the directory's end
#pragma once

#include <cstdint>

inline constexpr uint16_t kKeyedEntryMagic = 880;
inline constexpr uint64_t kKeyedHeadBytes = 2 + 4;
inline constexpr uint64_t kDirectoryRecordBytes = 12;
