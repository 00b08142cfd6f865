// osmtile: makes a large OpenStreetMap test extract by tiling a small one N x N.
//
//   osmtile --in SOURCE.osm.pbf --tiles N --out TILED.osm.pbf [--id-stride S]
//
// Exit status 0 when the tiling was written (or for --help), 1 when a file could not be read or
// written, 2 for a wrong command line.
#include <cstdio>
#include <string>

#include "tools/common/ArgReader.h"
#include "tools/osmtile/OsmTiling.h"

namespace {

// Reads the command line into TilingOptions, hands them to WriteTiling and prints one line summing
// up what was written. Options may come in any order; --in, --out and --tiles are all required,
// while --id-stride stays 0 unless given, which leaves WriteTiling to choose the stride. A bad
// option ends the run at once through Usage with status 2, and a failed tiling prints
// WriteTiling's reason and returns 1.
constexpr char kUsage[] =
    "usage: osmtile --in SOURCE.osm.pbf --tiles N --out TILED.osm.pbf [--id-stride S]\n"
    "Writes N x N copies of SOURCE side by side (copy k of row r and column c moved east by c\n"
    "and north by r times the source's box), each copy's node, way and relation ids moved up by\n"
    "k times S (default: the smallest power of ten above the source's largest id), and\n"
    "neighbouring copies joined by primary roads, as a sorted .osm.pbf. N is 1 to 64; SOURCE\n"
    "must be small enough to hold in memory.\n";

// Prints the reason and then the usage text to stderr, and returns the exit status for a wrong
// command line, so callers can return its result directly.
int Usage(const std::string& message) {
  std::fprintf(stderr, "osmtile: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  osmtile::TilingOptions options;
  bool haveTiles = false;
  toolcommon::ArgReader args(argc, argv);
  while (args.Next()) {
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Shared by --tiles and --id-stride; IntegerValue checks the range before anything is stored,
    // so the cast to int for --tiles cannot overflow.
    long long number = 0;
    if (args.Is("--in")) {
      if (!args.Value(options.input)) return Usage(args.Error());
    } else if (args.Is("--out")) {
      if (!args.Value(options.output)) return Usage(args.Error());
    } else if (args.Is("--tiles")) {
      if (!args.IntegerValue(1, osmtile::kMaxTiles, number)) return Usage(args.Error());
      options.tiles = static_cast<int>(number);
      // Needed because options.tiles already defaults to 2, so its value alone cannot show whether
      // --tiles was given.
      haveTiles = true;
    } else if (args.Is("--id-stride")) {
      if (!args.IntegerValue(1, 1'000'000'000'000'000LL, number)) return Usage(args.Error());
      options.idStride = number;
    } else {
      return Usage("unknown option " + args.Option());
    }
  }
  // Checked after the loop so the options may appear in any order.
  if (options.input.empty() || options.output.empty() || !haveTiles) {
    return Usage("--in, --tiles and --out are needed");
  }
  osmtile::TilingSummary summary;
  std::string error;
  if (!osmtile::WriteTiling(options, &summary, &error)) {
    std::fprintf(stderr, "osmtile: %s\n", error.c_str());
    return 1;
  }
  std::printf(
      "osmtile: %s: %d x %d copies of %.4f x %.4f degrees, id stride %lld: %lld nodes, %lld "
      "ways (%lld joining roads), %lld relations\n",
      options.output.c_str(), options.tiles, options.tiles, summary.widthDeg, summary.heightDeg,
      static_cast<long long>(summary.idStride), static_cast<long long>(summary.nodes),
      static_cast<long long>(summary.ways), static_cast<long long>(summary.joins),
      static_cast<long long>(summary.relations));
  return 0;
}
