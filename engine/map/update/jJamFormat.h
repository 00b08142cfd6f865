// The numbers of a jam file and of its bit-packed blocks, shared by the decoder (jJamFile,
// jPackedBlock, jBitReader) and the writer (tools/mapwriter/JamFileWriter).
#pragma once

#include <cstddef>
#include <cstdint>

// A map's jam file is its stem + this, in the program folder.
inline constexpr char16_t kJamSuffix[] = u".jam";

// ---- Header: "JA", kind, version as two decimal digits ----
inline constexpr char kJamKindPlain = 'M';
inline constexpr char kJamKindScrambled = 'C';

// ---- Version 3 ----
// i32 first, i32 second, i32 third, 4 unused bytes, f64 time in days, i32 fourth.
inline constexpr size_t kJamV3RecordBytes = 28;

// ---- Version 4 ----
// Six groups of records; each carries the first value, the time and the fourth, and in turn
// the third, the second, or both of the other two.
inline constexpr int kJamGroupCount = 6;
inline constexpr int kJamColumnCount = 5;  // first, second, third, time, fourth
inline constexpr bool kJamGroupCarriesSecond[kJamGroupCount] = {false, true, true,
                                                                false, true, true};
inline constexpr bool kJamGroupCarriesThird[kJamGroupCount] = {true, false, true,
                                                               true, false, true};

// ---- Packed blocks (jPackedBlock.h describes them) ----
enum : uint8_t { kPackedRaw = 0, kPackedScaled = 1, kPackedDelta = 2 };
inline constexpr int kPackedWidthBits = 5;  // the field width w
// Magnitude bits of a number, by its 2-bit selector.
inline constexpr int kPackedNumberWidths[4] = {2, 13, 21, 32};
