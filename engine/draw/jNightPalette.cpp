/*
 * Converts colours between a packed word (red in the low byte, blue in bits 16–23) and
 * hue/lightness/saturation, and uses that to derive night-mode variants: a night background grey,
 * a neutral grey for pure black or white, readable text by mirroring dark lightness, and dimmer
 * fills by scaling lightness and saturation. With night off, colours come back unchanged, except
 * two light fills that are swapped first.
 */
#include "engine/draw/jNightPalette.h"

#include <algorithm>

#include "engine/core/jHelpers.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLightCyan = 0xE0FFFF;
constexpr uint32_t kLightCyanDay = 0xFAFAFA;
constexpr uint32_t kPaleBlue = 0xFAE6E6;
constexpr uint32_t kPaleBlueDay = 0xE6E6E6;

constexpr double kDimFactor = 0.5;        // lightness and saturation of NightColorDim
constexpr double kLightLightness = 0.4;   // lightness of NightColorLight and NightColorPale
constexpr double kLightSaturation = 0.5;  // their saturation

// Hue is kept; with both factors 0.5 a lightness of 0.6 and saturation of 0.8 become 0.3 and 0.4.
uint32_t Scaled(uint32_t colour, double lightness, double saturation) {
  jHls hls = RgbToHls(colour);
  hls.lightness *= lightness;
  hls.saturation *= saturation;
  return HlsToRgb(hls);
}

uint32_t Grey(int level) {
  return MakeBgrColor(level, level, level);
}

}  // namespace

uint32_t MakeBgrColor(int red, int green, int blue) {
  return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
         static_cast<uint32_t>(blue & 0xFF) << 16;
}

void SplitBgrColor(uint32_t colour, int& red, int& green, int& blue) {
  red = static_cast<int>(colour & 0xFF);
  green = static_cast<int>(colour >> 8 & 0xFF);
  blue = static_cast<int>(colour >> 16 & 0xFF);
}

jHls RgbToHls(uint32_t colour) {
  int red = 0;
  int green = 0;
  int blue = 0;
  SplitBgrColor(colour, red, green, blue);
  double r = red / 255.0;
  double g = green / 255.0;
  double b = blue / 255.0;
  double max = std::max({r, g, b});
  double min = std::min({r, g, b});
  jHls hls;
  hls.lightness = (max + min) / 2.0;
  if (max == min) return hls;  // grey: no hue, no saturation
  double d = max - min;
  // Pure red (r=1, g=b=0) gives lightness 0.5, d=1, saturation 1/(1+0)=1, and below hue (0-0)/1=0.
  hls.saturation = hls.lightness <= 0.5 ? d / (max + min) : d / (2.0 - max - min);
  double hue;
  if (r == max) {
    hue = (g - b) / d;
  } else if (g == max) {
    hue = 2.0 + (b - r) / d;
  } else {
    hue = 4.0 + (r - g) / d;
  }
  hue *= 60.0;
  // The red branch goes negative when blue exceeds green, e.g. -1*60=-60 becomes 300.
  if (hue < 0.0) hue += 360.0;
  if (hue > 360.0) hue -= 360.0;
  hls.hue = hue;
  return hls;
}

// The component ramps from m1 to m2 over 0–60, holds m2 to 180, falls back by 240 and is m1
// beyond; callers shift hue by 120 wrapped into 0–360.
double HueToComponent(double hue, double m1, double m2) {
  if (hue < 60.0) return m1 + (m2 - m1) * hue / 60.0;
  if (hue < 180.0) return m2;
  if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
  return m1;
}

uint32_t HlsToRgb(const jHls& hls) {
  double h = hls.hue;
  double l = hls.lightness;
  double s = hls.saturation;
  double r = l;
  double g = l;
  double b = l;
  if (s != 0.0) {
    // m2 is the largest channel and m1 the smallest: lightness 0.5, saturation 1 gives m2=1, m1=0.
    double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    double m1 = 2.0 * l - m2;
    r = HueToComponent(h > 240.0 ? h + 120.0 - 360.0 : h + 120.0, m1, m2);
    g = HueToComponent(h, m1, m2);
    b = HueToComponent(h < 120.0 ? h - 120.0 + 360.0 : h - 120.0, m1, m2);
  }
  return MakeBgrColor(RoundToInt(r * 255.0), RoundToInt(g * 255.0), RoundToInt(b * 255.0));
}

uint32_t BackgroundColor(bool night) {
  return Grey(night ? kNightBackgroundGrey : kDayBackgroundGrey);
}

uint32_t NightColor(uint32_t colour, bool night) {
  // Only exact black and white change; every other colour passes through.
  if (night && (colour == kBlack || colour == kWhite)) return Grey(kNightNeutralGrey);
  return colour;
}

uint32_t NightTextColor(uint32_t colour, bool night) {
  if (!night) return colour;
  jHls hls = RgbToHls(colour);
  // Light text stays; darker text takes the larger of the threshold and 1 - lightness, so 0.2
  // becomes 0.8 unless the threshold is higher.
  if (hls.lightness >= kNightTextLightness) return colour;
  hls.lightness = std::max(kNightTextLightness, 1.0 - hls.lightness);
  return HlsToRgb(hls);
}

uint32_t NightColorDim(uint32_t colour, bool night) {
  return night ? Scaled(colour, kDimFactor, kDimFactor) : colour;
}

uint32_t NightColorLight(uint32_t colour, bool night) {
  // The swap happens in day mode too.
  if (colour == kLightCyan) colour = kLightCyanDay;
  return night ? Scaled(colour, kLightLightness, kLightSaturation) : colour;
}

uint32_t NightColorPale(uint32_t colour, bool night) {
  if (colour == kPaleBlue) colour = kPaleBlueDay;
  return night ? Scaled(colour, kLightLightness, kLightSaturation) : colour;
}
