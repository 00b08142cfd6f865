// The day and night palettes of the map. Chart styles are written for the day; at night each
// colour the drawing uses passes through one of four remaps, chosen by what the colour is for,
// and the background turns dark grey. The remaps go through hue, lightness and saturation:
// they scale lightness and saturation and convert back.
//
// Colours are 0x00BBGGRR values (red in the low byte), the form the drawing context's make-colour
// and split-colour services use; only the low three bytes are read. Hue is in degrees [0, 360),
// lightness and saturation in [0, 1]. These are plain functions of the colour and the night
// flag; the drawing context's NightColor... operations call them with its own flag.
#pragma once

#include <cstdint>

struct jHls {
  double hue = 0.0;         // degrees
  double lightness = 0.0;   // 0..1
  double saturation = 0.0;  // 0..1
};

// Background grey levels by day and at night.
inline constexpr int kDayBackgroundGrey = 224;
inline constexpr int kNightBackgroundGrey = 96;
// What black and white become at night.
inline constexpr int kNightNeutralGrey = 160;
// The halo of map texts at night, and the least lightness of their fill: light text on a dark
// halo reads on the dark ground.
inline constexpr int kNightHaloGrey = 40;
inline constexpr double kNightTextLightness = 0.75;
// The halo of symbol glyphs at night: lighter than the dimmed symbols it frames.
inline constexpr int kNightSymbolHaloGrey = 150;

// red | green << 8 | blue << 16, each taken as a byte.
uint32_t MakeBgrColor(int red, int green, int blue);
void SplitBgrColor(uint32_t colour, int& red, int& green, int& blue);

jHls RgbToHls(uint32_t colour);
// Components rounded to the nearest integer, halves away from zero.
uint32_t HlsToRgb(const jHls& hls);
// One component from a hue (degrees) between the two lightness bounds m1 and m2.
double HueToComponent(double hue, double m1, double m2);

// The canvas background: grey 224 by day, 96 at night.
uint32_t BackgroundColor(bool night);
// Night: black and white become grey 160; any other colour, and every colour by day, unchanged.
uint32_t NightColor(uint32_t colour, bool night);
// The fill of a map text after its night remap: at night a colour darker than
// kNightTextLightness is mirrored in lightness (at least kNightTextLightness), keeping its hue
// and saturation, so dark day text turns light; by day, and light colours, unchanged.
uint32_t NightTextColor(uint32_t colour, bool night);
// Night: lightness and saturation halved.
uint32_t NightColorDim(uint32_t colour, bool night);
// 0xE0FFFF becomes 0xFAFAFA (by day as well); at night then lightness x 0.4, saturation x 0.5.
uint32_t NightColorLight(uint32_t colour, bool night);
// 0xFAE6E6 becomes 0xE6E6E6 (by day as well); at night then lightness x 0.4, saturation x 0.5.
uint32_t NightColorPale(uint32_t colour, bool night);
