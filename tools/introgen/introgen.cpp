// introgen: draws the navigator's start-up picture.
//
//   introgen --font FILE.oaf --out oa_intro.gif [--version TEXT] [--size WxH]
//
// The picture shows the program's name, its title and the version over a map-like background,
// sized for the double-density portrait screen unless --size says otherwise; the navigator
// scales it to its screen. The file is written whole or not at all.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/drawText.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tools/introgen/IntroPicture.h"
#include "tools/common/ArgReader.h"

namespace {

constexpr char kUsage[] =
    "usage: introgen --font FILE.oaf --out FILE.gif [--version TEXT] [--size WxH]\n"
    "Draws the start-up picture (name, title, version) with the glyph font as a GIF.\n";

bool ParseSize(const char* text, int32_t& w, int32_t& h) {
  int a = 0, b = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &a, &b, &tail) != 2) return false;
  if (a < 16 || b < 16 || a > 2048 || b > 2048) return false;
  w = a;
  h = b;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font;
  std::string out;
  introgen::IntroSpec spec;
  toolcommon::ArgReader args(argc, argv);
  while (args.Next()) {
    const std::string& arg = args.Option();
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::string value;
    if (!args.Value(value)) {
      std::fprintf(stderr, "introgen: %s\n%s", args.Error().c_str(), kUsage);
      return 2;
    }
    if (arg == "--font") {
      font = value;
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--version") {
      spec.version = platform::Utf8ToUtf16(value);
    } else if (arg == "--size") {
      if (!ParseSize(value.c_str(), spec.widthPx, spec.heightPx)) {
        std::fprintf(stderr, "introgen: bad size %s (WxH, 16..2048)\n", value.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "introgen: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (font.empty() || out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::u16string fontPath = platform::Utf8ToUtf16(font);
  BitmapFont* glyphs = LoadBitmapFont(fontPath.c_str());
  if (glyphs == nullptr) {
    std::fprintf(stderr, "introgen: cannot read the font %s\n", font.c_str());
    return 1;
  }
  const gifwriter::GifSpec gif = introgen::DrawIntro(glyphs, spec);
  FreeBitmapFont(glyphs);
  const std::string bytes = gif.frames.empty() ? std::string() : gifwriter::WriteGif(gif);
  if (bytes.empty()) {
    std::fprintf(stderr, "introgen: the picture could not be drawn\n");
    return 1;
  }
  if (!platform::WriteFileAtomically(platform::Utf8ToUtf16(out), bytes)) {
    std::fprintf(stderr, "introgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
