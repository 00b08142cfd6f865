// oafgen: writes the program's glyph font "system.oaf" (engine/graphics/BitmapFontFile.h).
//
//   oafgen --out FILE [--fonts DIR] [--report FILE] [--threads N]
//
// Faces, in file order:
//   "Tahoma", "Arial"  the interface and map-text faces, both from DejaVu Sans (regular, bold,
//                      oblique, bold oblique from DIR, default /usr/share/fonts/truetype/dejavu)
//                      with their four halo variants. Face 0 is also what any name the font
//                      does not know falls back to.
//   "S52-C", "S52-1", "S52-4", "S52-5", "S52-6"  the map symbols (SymbolGlyphs.h).
// Characters: those of engine/core/text/FontCharacters.h (ASCII, Latin-1, Latin Extended-A,
// the extras of code pages 1252 and 1251, Cyrillic U+0400..U+045F with U+0490/U+0491, the
// numero sign and the four arrows U+2190..U+2193). Glyph 0 of every face is a replacement box and
// character 0 maps to it.
//
// Size convention: the text size is the line height. A line cell is 256 font units high and
// a TrueType font is scaled so that its ascender plus descender fill those 256 units (DejaVu
// Sans: ascent 204, descent 52); the em box of the glyph file (128..384 in the cell) is that
// line, its top 128 units below the cell top, which leaves room above for accents (Й, Ё, Å)
// and halos. The internal leading is the part of the line outside the font's em square.
//
// Every glyph becomes contours that fill the same under the even-odd rule as the source does
// under the non-zero rule (OutlineCleaner.h); every contour starts with a move point and ends
// back on its first point. Halo variants grow the plain outline by kTextHaloRadius (symbols:
// by their own radius, holes filled) and keep the plain advances. Glyphs that fail the check,
// or whose points leave the file's coordinate range, are listed in the report as bad glyphs.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/text/FontCharacters.h"
#include "engine/graphics/BitmapFontFile.h"

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/common/ArgReader.h"
#include "tools/oafgen/OutlineCleaner.h"
#include "tools/oafgen/SymbolGlyphs.h"
#include "tools/oafgen/TrueTypeSource.h"

namespace {

using oafgen::GlyphOutline;
using oafgen::GlyphSource;
using oafgen::IntContour;
using oafgen::IntPoint;

// Halo of the text faces: a little over a pixel at the usual label sizes.
constexpr double kTextHaloRadius = 24;
// Symbol faces place the baseline here (ascent), with room either side for centred symbols.
constexpr int kSymbolAscent = 160;
constexpr int kSymbolDescent = 96;
constexpr int kMaxYWord = kOafYMask;

const char* const kStyleFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                    "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};
const char* const kStyleNames[kOafStyleCount] = {
    "plain", "bold",      "italic",      "bold italic",
    "halo",  "halo bold", "halo italic", "halo bold italic"};

std::vector<char32_t> CharacterSet() {
  std::vector<char32_t> codes;
  auto range = [&](char32_t a, char32_t b) {
    for (char32_t c = a; c <= b; ++c) codes.push_back(c);
  };
  for (const FontCharacterRange& r : kFontCharacterRanges) range(r.first, r.last);
  for (const char32_t c : kFontCharacterExtras) codes.push_back(c);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

// The replacement box: a frame on the baseline, as tall as a capital.
std::vector<IntContour> ReplacementBox(int height) {
  const int inset = std::max(8, height / 10);
  const int width = height * 7 / 10;
  return {{{16, 0}, {16 + width, 0}, {16 + width, height}, {16, height}},
          {{16 + inset, inset},
           {16 + inset, height - inset},
           {16 + width - inset, height - inset},
           {16 + width - inset, inset}}};
}

// One glyph of a face: its source and advance per plain variant, then the results.
struct FaceGlyph {
  char32_t code = 0;  // 0 for the replacement box
  GlyphSource source[4];
  int advance[4] = {};
  double haloRadius = kTextHaloRadius;
  bool solidHalo = false;  // symbols: the halo is a backdrop without holes
  GlyphOutline plain[4];
  GlyphOutline halo[4];
};

struct FaceBuild {
  std::u16string name;
  int ascent = 0, descent = 0, internalLeading = 0;
  int plainVariants = 4;  // text faces 4 (regular, bold, oblique, bold oblique), symbols 1
  std::vector<FaceGlyph> glyphs;
};

template <class Work>
void RunParallel(size_t count, unsigned threads, Work work) {
  std::atomic<size_t> nextJob{0};
  auto worker = [&] {
    oafgen::OutlineCleaner cleaner;
    if (!cleaner.Ok()) {
      std::fprintf(stderr, "oafgen: FreeType cannot start\n");
      std::exit(1);
    }
    for (size_t job = nextJob++; job < count; job = nextJob++) work(cleaner, job);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}

bool BuildTextFace(const std::string& folder, FaceBuild* face, std::string* error) {
  oafgen::TrueTypeSource fonts[4];
  for (int s = 0; s < 4; ++s) {
    if (!fonts[s].Open(folder + "/" + kStyleFiles[s], error)) return false;
  }
  const int ascender = fonts[0].Ascender(), descender = fonts[0].Descender();
  const double scale = static_cast<double>(kOafLineHeight) / (ascender + descender);
  face->ascent = static_cast<int>(std::lround(ascender * scale));
  face->descent = kOafLineHeight - face->ascent;
  face->internalLeading =
      static_cast<int>(std::lround(kOafLineHeight - fonts[0].UnitsPerEm() * scale));

  FaceGlyph box;
  const int boxHeight = face->ascent * 3 / 4;
  for (int s = 0; s < 4; ++s) {
    box.source[s].kind = GlyphSource::Kind::kPolygons;
    box.source[s].polygons = ReplacementBox(boxHeight);
    box.advance[s] = 32 + boxHeight * 7 / 10;
  }
  face->glyphs.push_back(box);
  for (char32_t code : CharacterSet()) {
    FaceGlyph glyph;
    glyph.code = code;
    if (!fonts[0].Glyph(code, scale, &glyph.source[0], &glyph.advance[0])) continue;
    for (int s = 1; s < 4; ++s) {
      if (!fonts[s].Glyph(code, scale, &glyph.source[s], &glyph.advance[s])) {
        glyph.source[s] = glyph.source[0];  // the style lacks it: use the regular shape
        glyph.advance[s] = glyph.advance[0];
      }
    }
    face->glyphs.push_back(std::move(glyph));
  }
  return true;
}

FaceBuild BuildSymbolFace(const oafgen::SymbolFace& symbols) {
  FaceBuild face;
  face.name = symbols.name;
  face.ascent = kSymbolAscent;
  face.descent = kSymbolDescent;
  face.internalLeading = 0;
  face.plainVariants = 1;
  FaceGlyph box;
  box.source[0].kind = GlyphSource::Kind::kPolygons;
  box.source[0].polygons = ReplacementBox(120);
  box.advance[0] = 32 + 84;
  box.haloRadius = 8;
  face.glyphs.push_back(box);
  for (const oafgen::SymbolGlyph& symbol : symbols.glyphs) {
    FaceGlyph glyph;
    glyph.code = symbol.code;
    glyph.source[0].kind = GlyphSource::Kind::kLayers;
    glyph.source[0].layers = symbol.layers;
    glyph.advance[0] = symbol.advance;
    glyph.haloRadius = symbol.haloRadius;
    glyph.solidHalo = true;
    face.glyphs.push_back(std::move(glyph));
  }
  return face;
}

struct Report {
  std::vector<std::string> lines;
  int glyphs = 0;
  int traced = 0;
  int bad = 0;
  void Bad(const FaceBuild& face, const FaceGlyph& glyph, int style, const std::string& problem) {
    char text[256];
    std::snprintf(text, sizeof(text), "bad glyph: %s U+%04X %s: %s",
                  platform::Utf16ToUtf8(face.name).c_str(), static_cast<unsigned>(glyph.code),
                  kStyleNames[style], problem.c_str());
    lines.push_back(text);
    ++bad;
  }
};

// Appends one glyph's contours to the outline words; a problem when a point leaves the range.
std::string AppendOutline(const std::vector<IntContour>& contours, int baseline,
                          std::vector<int16_t>& xs, std::vector<uint16_t>& ys) {
  std::string problem;
  for (const IntContour& contour : contours) {
    for (size_t k = 0; k <= contour.size(); ++k) {
      const IntPoint& p = contour[k % contour.size()];
      const int y = baseline - p.y;
      if (p.x < INT16_MIN || p.x > INT16_MAX || y < 0 || y > kMaxYWord) {
        problem = "a point lies outside the file's coordinate range";
      }
      xs.push_back(static_cast<int16_t>(std::clamp<int>(p.x, INT16_MIN, INT16_MAX)));
      ys.push_back(
          static_cast<uint16_t>(std::clamp(y, 0, kMaxYWord) | (k == 0 ? kOafMoveFlag : 0)));
    }
  }
  return problem;
}

void Tables(const FaceBuild& face, Report* report, OafFaceTables* out) {
  OafFaceHeader& h = out->header;
  h = {};
  const std::u16string name = face.name.substr(0, kOafFaceNameChars - 1);
  std::copy(name.begin(), name.end(), h.name);
  h.ascent = static_cast<int16_t>(face.ascent);
  h.descent = static_cast<int16_t>(face.descent);
  h.internalLeading = static_cast<int16_t>(face.internalLeading);
  const int variants = face.plainVariants * 2;
  h.variantCount = static_cast<uint8_t>(variants);
  for (int s = 0; s < kOafStyleCount; ++s) {
    const int plain = face.plainVariants == 4 ? (s & 3) : 0;
    h.variantOfStyle[s] = static_cast<uint8_t>((s & 4) ? face.plainVariants + plain : plain);
  }
  char32_t lastCode = 0;
  for (const FaceGlyph& g : face.glyphs) lastCode = std::max(lastCode, g.code);
  out->charMap.assign(lastCode + 1, 0);
  for (size_t i = 0; i < face.glyphs.size(); ++i) {
    out->charMap[face.glyphs[i].code] = static_cast<uint16_t>(i);
  }
  std::vector<int16_t> xs;
  std::vector<uint16_t> ys;
  const int baseline = kOafEmTop + face.ascent;
  for (int v = 0; v < variants; ++v) {
    const bool halo = v >= face.plainVariants;
    const int plain = halo ? v - face.plainVariants : v;
    const int style = face.plainVariants == 4 ? v : (halo ? 4 : 0);
    for (const FaceGlyph& g : face.glyphs) {
      out->widths.push_back(static_cast<int16_t>(g.advance[plain]));
      out->offsets.push_back(static_cast<uint32_t>(xs.size()));
      const GlyphOutline& outline = halo ? g.halo[plain] : g.plain[plain];
      std::string problem = outline.problem;
      const std::string range = AppendOutline(outline.contours, baseline, xs, ys);
      if (problem.empty()) problem = range;
      if (!report) continue;
      ++report->glyphs;
      report->traced += outline.traced ? 1 : 0;
      if (outline.bad || !problem.empty()) report->Bad(face, g, style, problem);
    }
  }
  out->offsets.push_back(static_cast<uint32_t>(xs.size()));
  out->outline.reserve(xs.size() * 2);
  for (int16_t x : xs) out->outline.push_back(static_cast<uint16_t>(x));
  out->outline.insert(out->outline.end(), ys.begin(), ys.end());
}

// More worker threads than this would only wait on each other.
constexpr long long kMaxThreads = 256;

constexpr char kUsage[] = "usage: oafgen --out FILE [--fonts DIR] [--report FILE] [--threads N]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outPath, reportPath, fontFolder = "/usr/share/fonts/truetype/dejavu";
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  toolcommon::ArgReader args(argc, argv);
  while (args.Next()) {
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    bool ok = true;
    long long count = 0;
    if (args.Is("--out")) {
      ok = args.Value(outPath);
    } else if (args.Is("--fonts")) {
      ok = args.Value(fontFolder);
    } else if (args.Is("--report")) {
      ok = args.Value(reportPath);
    } else if (args.Is("--threads")) {
      ok = args.IntegerValue(1, kMaxThreads, count);
      threads = static_cast<unsigned>(ok ? count : threads);
    } else {
      std::fprintf(stderr, "oafgen: unknown option %s\n", args.Option().c_str());
      return Usage();
    }
    if (!ok) {
      std::fprintf(stderr, "oafgen: %s\n", args.Error().c_str());
      return Usage();
    }
  }
  if (outPath.empty()) return Usage();

  std::vector<FaceBuild> faces(1);
  std::string error;
  if (!BuildTextFace(fontFolder, &faces[0], &error)) {
    std::fprintf(stderr, "oafgen: %s\n", error.c_str());
    return 1;
  }
  for (const oafgen::SymbolFace& symbols : oafgen::SymbolFaces()) {
    faces.push_back(BuildSymbolFace(symbols));
  }

  // Every (face, glyph, plain variant) once; the halos need the plain outlines first.
  struct Job {
    FaceGlyph* glyph;
    int variant;
  };
  std::vector<Job> jobs;
  for (FaceBuild& face : faces) {
    for (FaceGlyph& glyph : face.glyphs) {
      for (int v = 0; v < face.plainVariants; ++v) jobs.push_back({&glyph, v});
    }
  }
  RunParallel(jobs.size(), threads, [&](oafgen::OutlineCleaner& cleaner, size_t i) {
    Job& job = jobs[i];
    job.glyph->plain[job.variant] = cleaner.Plain(job.glyph->source[job.variant]);
  });
  RunParallel(jobs.size(), threads, [&](oafgen::OutlineCleaner& cleaner, size_t i) {
    Job& job = jobs[i];
    job.glyph->halo[job.variant] = cleaner.Halo(job.glyph->plain[job.variant].contours,
                                                job.glyph->haloRadius, job.glyph->solidHalo);
  });

  // The text face goes in twice: as the interface face and under the other name callers use.
  // Its glyphs are reported once.
  Report report;
  std::vector<OafFaceTables> tables(faces.size() + 1);
  faces[0].name = u"Tahoma";
  Tables(faces[0], &report, &tables[0]);
  faces[0].name = u"Arial";
  Tables(faces[0], nullptr, &tables[1]);
  for (size_t f = 1; f < faces.size(); ++f) Tables(faces[f], &report, &tables[f + 1]);
  const std::string bytes = WriteOafFile(tables);
  if (bytes.empty()) {
    std::fprintf(stderr, "oafgen: a face does not fit the file format\n");
    return 1;
  }
  if (!platform::WriteFileAtomically(platform::FromNativePath(outPath), bytes)) {
    std::fprintf(stderr, "oafgen: cannot write %s\n", outPath.c_str());
    return 1;
  }

  char summary[160];
  std::snprintf(summary, sizeof(summary),
                "faces: %zu, glyphs: %d, traced: %d, bad glyphs: %d, bytes: %zu\n", tables.size(),
                report.glyphs, report.traced, report.bad, bytes.size());
  std::string text;
  for (const std::string& line : report.lines) text += line + "\n";
  text += summary;
  if (!reportPath.empty() &&
      !platform::WriteFileAtomically(platform::FromNativePath(reportPath), text)) {
    std::fprintf(stderr, "oafgen: cannot write %s\n", reportPath.c_str());
    return 1;
  }
  for (const std::string& line : report.lines) std::fprintf(stderr, "oafgen: %s\n", line.c_str());
  std::printf("oafgen: %s", summary);
  return 0;
}
