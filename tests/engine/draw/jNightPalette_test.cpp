#include "engine/draw/jNightPalette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(jNightPalette, RemapTable) {
  enum Remap { kPlain, kDim, kLight, kPale, kText };
  struct Case {
    const char* label;
    Remap remap;
    uint32_t colour;
    bool night;
    uint32_t expected;
  } cases[] = {
      // Black and white turn grey at night; nothing else changes, and nothing by day.
      {"plain black, night", kPlain, 0x000000, true, 0xA0A0A0},
      {"plain white, night", kPlain, 0xFFFFFF, true, 0xA0A0A0},
      {"plain colour, night", kPlain, 0x123456, true, 0x123456},
      {"plain near-white, night", kPlain, 0xFFFFFE, true, 0xFFFFFE},
      {"plain black, day", kPlain, 0x000000, false, 0x000000},
      {"plain white, day", kPlain, 0xFFFFFF, false, 0xFFFFFF},
      // Dim: lightness and saturation halved. A grey stays grey at half its level.
      {"dim grey 200, night", kDim, 0xC8C8C8, true, 0x646464},
      {"dim white, night", kDim, 0xFFFFFF, true, 0x808080},
      {"dim red, night", kDim, 0x0000FF, true, 0x202060},
      {"dim green, night", kDim, 0x00FF00, true, 0x206020},
      {"dim blue, night", kDim, 0xFF0000, true, 0x602020},
      {"dim yellow, night", kDim, 0x00FFFF, true, 0x206060},
      {"dim red, day", kDim, 0x0000FF, false, 0x0000FF},
      // Light: light cyan becomes near-white first, by day as well; at night lightness 0.4.
      {"light cyan, day", kLight, 0xE0FFFF, false, 0xFAFAFA},
      {"light cyan, night", kLight, 0xE0FFFF, true, 0x646464},
      {"light grey 128, night", kLight, 0x808080, true, 0x333333},
      {"light other colour, day", kLight, 0xE0FFFE, false, 0xE0FFFE},
      // Pale: pale blue becomes grey first, by day as well; at night lightness 0.4.
      {"pale blue, day", kPale, 0xFAE6E6, false, 0xE6E6E6},
      {"pale blue, night", kPale, 0xFAE6E6, true, 0x5C5C5C},
      {"pale grey 128, night", kPale, 0x808080, true, 0x333333},
      {"pale light cyan, day", kPale, 0xE0FFFF, false, 0xE0FFFF},
      // Text: dark fills turn light at night (lightness mirrored, at least 0.75), hue kept.
      {"text dark grey, night", kText, 0x404040, true, 0xBFBFBF},
      {"text near-black, night", kText, 0x202020, true, 0xDFDFDF},
      {"text dark green, night", kText, 0x206020, true, 0x9FDF9F},
      {"text light grey, night", kText, 0xC8C8C8, true, 0xC8C8C8},
      {"text dark grey, day", kText, 0x404040, false, 0x404040},
  };
  for (const Case& c : cases) {
    uint32_t got = 0;
    switch (c.remap) {
      case kPlain: got = NightColor(c.colour, c.night); break;
      case kDim: got = NightColorDim(c.colour, c.night); break;
      case kLight: got = NightColorLight(c.colour, c.night); break;
      case kPale: got = NightColorPale(c.colour, c.night); break;
      case kText: got = NightTextColor(c.colour, c.night); break;
    }
    EXPECT_EQ(got, c.expected) << c.label << std::hex << ": got 0x" << got;
  }
}

TEST(jNightPalette, BackgroundFollowsDayAndNight) {
  EXPECT_EQ(BackgroundColor(false), 0xE0E0E0u);
  EXPECT_EQ(BackgroundColor(true), 0x606060u);
}

TEST(jNightPalette, HlsOfKnownColours) {
  struct Case {
    uint32_t colour;
    double hue, lightness, saturation;
  } cases[] = {
      {0x0000FF, 0.0, 0.5, 1.0},
      {0x00FF00, 120.0, 0.5, 1.0},
      {0xFF0000, 240.0, 0.5, 1.0},
      {0xFF00FF, 300.0, 0.5, 1.0},
      {0x808080, 0.0, 128 / 255.0, 0.0},
      // Light pink (r 255, g 192, b 192): lightness above one half.
      {0xC0C0FF, 0.0, (255 + 192) / 510.0, 63.0 / (510.0 - 255 - 192)},
  };
  for (const Case& c : cases) {
    jHls hls = RgbToHls(c.colour);
    EXPECT_NEAR(hls.hue, c.hue, 1e-9) << std::hex << c.colour;
    EXPECT_NEAR(hls.lightness, c.lightness, 1e-12) << std::hex << c.colour;
    EXPECT_NEAR(hls.saturation, c.saturation, 1e-12) << std::hex << c.colour;
  }
  // The flag byte above the colour is not part of it.
  EXPECT_NEAR(RgbToHls(0x7F0000FF).hue, 0.0, 1e-12);
}

TEST(jNightPalette, HlsRoundTripGivesTheColourBack) {
  int mismatches = 0;
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 3) {
      for (int b = 0; b < 256; b += 7) {
        uint32_t colour = MakeBgrColor(r, g, b);
        uint32_t back = HlsToRgb(RgbToHls(colour));
        if (back != colour && ++mismatches < 5) {
          ADD_FAILURE() << std::hex << "0x" << colour << " came back as 0x" << back;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(jNightPalette, HueToComponentRampsBetweenTheBounds) {
  struct Case {
    double hue, expected;
  } cases[] = {{0.0, 0.2},   {30.0, 0.5},  {59.999, 0.2 + 0.6 * 59.999 / 60.0},
               {60.0, 0.8},  {179.0, 0.8}, {180.0, 0.8},
               {210.0, 0.5}, {240.0, 0.2}, {359.0, 0.2}};
  for (const Case& c : cases) {
    EXPECT_NEAR(HueToComponent(c.hue, 0.2, 0.8), c.expected, 1e-12) << c.hue;
  }
}

}  // namespace
