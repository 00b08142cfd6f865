// Device-context speed: DrawText of a 20-character line at 12 pt (16 pixels at 96 dpi; aim
// below 50 us) centred in a rectangle of a 480 x 640 surface, and StretchBltKeyed of a 64 x 64
// picture to 43 x 43 (the skin's two-thirds images) from an 8-bit and a 16-bit source.
#include <benchmark/benchmark.h>

#include "platform/gdi/Blit.h"
#include "platform/gdi/DrawText.h"

namespace bench_gdi {

using namespace platform::gdi;

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;
constexpr int32_t kTwelvePointPx = -16;

void BM_DrawText20Chars(benchmark::State& state) {
  OwnedSurface surface(kWidth, kHeight);
  Dc dc(surface.Surface());
  dc.SelectFont(Font::Create(FontSpec{u"Tahoma", kTwelvePointPx}));
  dc.SetBkMode(BkMode::Transparent);
  const std::u16string text = u"Moving right... 1234";
  int32_t y = 0;
  for (auto _ : state) {
    Rect r{0, y, kWidth, y + 24};
    benchmark::DoNotOptimize(DrawText(dc, text, r, kDtCenter | kDtVCenter | kDtSingleLine));
    y = (y + 24) % (kHeight - 24);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DrawText20Chars);

void BM_StretchBltKeyed64To43(benchmark::State& state) {
  const bool eightBit = state.range(0) == 8;
  Dib8 dib;
  dib.Create(64, 64);
  dib.Palette()[0] = PaletteEntry{0xFF, 0x00, 0xFF, 0};
  dib.Palette()[1] = PaletteEntry{0x20, 0x80, 0xC0, 0xFF};
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) dib.Row(y)[x] = ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 900);
  }
  OwnedSurface picture(64, 64);
  Dc pictureDc(picture.Surface());
  BitBlt(pictureDc, 0, 0, 64, 64, SourceOf(dib), 0, 0);
  const BlitSource source = eightBit ? SourceOf(dib) : SourceOf(pictureDc);
  OwnedSurface surface(kWidth, kHeight);
  Dc dc(surface.Surface());
  int32_t x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(StretchBltKeyed(dc, x, 100, 43, 43, source, 0, 0, 64, 64));
    x = (x + 43) % (kWidth - 43);
  }
}
BENCHMARK(BM_StretchBltKeyed64To43)->Arg(8)->Arg(16);

}  // namespace

}  // namespace bench_gdi
