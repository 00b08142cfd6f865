// A map made for measuring the address index: N named features of K kinds, names from the
// seeded name corpus. Kind 0 is the street (type word "#"): streets come in clusters of five
// east-west and five north-south streets, each a block of two parts, crossing the others of its
// cluster at shared vertices, with five houses each in the "address" entry. The other kinds are
// points. A content entry lists N/10 named points. The base chart is "@names"; names beyond
// what one chart body holds go on in name charts "names2", "names3"... (listed under "#names"),
// a cluster's streets always in one chart. The same options give the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace mapgen {

// A chart body's size is a 24-bit number.
inline constexpr uint32_t kMaxChartBodyBytes = 0xFFFFFF;

struct NamesMapOptions {
  uint32_t names = 0;
  uint32_t kinds = 8;
  uint64_t seed = 1;
  // The largest chart body written; a test makes it small to spread few names over charts.
  uint32_t chartBytes = kMaxChartBodyBytes;
  // Features and content lines in name order; false leaves them in the corpus's order, as maps
  // written before were (a test opens such maps).
  bool nameOrder = true;
};

inline constexpr uint32_t kMaxNamesMapNames = 2000000;
inline constexpr uint32_t kMaxNamesMapKinds = 64;

struct NamesMapSummary {
  uint32_t streets = 0;
  uint32_t points = 0;
  uint32_t houses = 0;
  uint32_t contentLines = 0;
  uint32_t charts = 0;  // the base chart and the name charts
};

bool WriteNamesMap(const NamesMapOptions& options, std::u16string_view path,
                   NamesMapSummary* summary, std::string* error);

}  // namespace mapgen
