// dc3gen: writes and checks ".DC3" building-model files.
//
//   dc3gen --boxes N --lat A --lon B [--seed S] [--tile-m M] --out FILE.DC3
//   dc3gen --check FILE.DC3
//
// Exit status 0 when the file was written or checks "ok", 1 when the check finds a refusal,
// 2 for a bad command line or a file that could not be written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tools/dc3gen/BoxScene.h"
#include "tools/dc3gen/ModelFileCheck.h"

namespace {

constexpr char kUsage[] =
    "usage: dc3gen --boxes N --lat A --lon B [--seed S] [--tile-m M] --out FILE.DC3\n"
    "       dc3gen --check FILE.DC3\n"
    "  --boxes N   textured boxes in a 3 x 3-tile window (1 to 100000)\n"
    "  --lat A     latitude of the window's centre in degrees (-85 to 85)\n"
    "  --lon B     longitude of the window's centre in degrees (-180 to 180)\n"
    "  --seed S    unsigned seed of the box placement (default 1)\n"
    "  --tile-m M  tile edge in metres (10 to 2000, default 200)\n"
    "  --out F     model file to write\n"
    "  --check F   per tile: objects, sections, vertices, triangles, textures, or why the\n"
    "              3D library refuses it; ends \"ok\" (exit 0) or \"refused\" (exit 1)\n";

bool ParseNumber(const std::string& text, double lo, double hi, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && value >= lo && value <= hi;
}

int Usage(const std::string& error) {
  std::fprintf(stderr, "dc3gen: %s\n%s", error.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  dc3gen::BoxSceneOptions options;
  std::string out;
  std::string check;
  bool haveBoxes = false, haveLat = false, haveLon = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= args.size()) return Usage(a + " needs a value");
    const std::string& v = args[++i];
    double number = 0.0;
    if (a == "--boxes") {
      if (!ParseNumber(v, 1, 100000, number) || number != static_cast<int>(number)) {
        return Usage("--boxes takes a whole number from 1 to 100000");
      }
      options.boxes = static_cast<int>(number);
      haveBoxes = true;
    } else if (a == "--lat") {
      if (!ParseNumber(v, -85, 85, options.latitude)) return Usage("--lat takes -85 to 85");
      haveLat = true;
    } else if (a == "--lon") {
      if (!ParseNumber(v, -180, 180, options.longitude)) return Usage("--lon takes -180 to 180");
      haveLon = true;
    } else if (a == "--seed") {
      char* end = nullptr;
      options.seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0') return Usage("--seed takes an unsigned number");
    } else if (a == "--tile-m") {
      if (!ParseNumber(v, 10, 2000, options.tileEdgeM)) return Usage("--tile-m takes 10 to 2000");
    } else if (a == "--out") {
      out = v;
    } else if (a == "--check") {
      check = v;
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (!check.empty()) {
    if (haveBoxes || !out.empty()) return Usage("--check stands alone");
    const dc3gen::ModelFileReport report = dc3gen::CheckModelFile(platform::Utf8ToUtf16(check));
    std::fputs(report.Text().c_str(), stdout);
    return report.Ok() ? 0 : 1;
  }
  if (!haveBoxes || !haveLat || !haveLon || out.empty()) {
    return Usage("--boxes, --lat, --lon and --out are needed");
  }
  std::string error;
  dc3writer::FileLayout layout;
  if (!dc3writer::WriteSceneFile(dc3gen::BuildBoxScene(options), platform::Utf8ToUtf16(out),
                                 &layout, &error)) {
    std::fprintf(stderr, "dc3gen: %s: %s\n", out.c_str(), error.c_str());
    return 2;
  }
  std::printf("dc3gen: %s: %d boxes in %zu tiles\n", out.c_str(), options.boxes,
              layout.tiles.size());
  return 0;
}
