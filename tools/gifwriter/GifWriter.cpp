/*
 * Encodes a GifSpec into GIF bytes held in memory. giflib's encoder writes through Append into a
 * std::string, and MakeMap turns colour lists into giflib colour maps padded to a power of two.
 * WriteGif emits the screen descriptor, then for each frame an optional graphic-control block, the
 * image descriptor and the rows in stored or interlaced order; GradientGif builds a small
 * one-frame spec.
 */
#include "tools/gifwriter/GifWriter.h"

#include <gif_lib.h>

namespace gifwriter {

namespace {
// giflib output callback. UserData is the std::string given to EGifOpen, and returning count tells
// giflib every byte was taken.
int Append(GifFileType* file, const GifByteType* bytes, int count) {
  static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

ColorMapObject* MakeMap(const std::vector<GifColor>& colours) {
  if (colours.empty()) return nullptr;
  // The size is rounded up to a power of two, at least 2: 1 colour gives 2 entries, 3 give 4 and 5
  // give 8, with the extra entries left black. An empty list gives null, which means no map.
  int size = 2;
  while (size < static_cast<int>(colours.size())) size *= 2;
  std::vector<GifColorType> table(size);
  for (size_t i = 0; i < colours.size(); ++i) {
    table[i] = {colours[i].red, colours[i].green, colours[i].blue};
  }
  return GifMakeMapObject(size, table.data());
}
}  // namespace

std::string WriteGif(const GifSpec& spec) {
  std::string out;
  int error = 0;
  GifFileType* file = EGifOpen(&out, &Append, &error);
  if (!file) return {};
  EGifSetGifVersion(file, spec.gif89);
  // The logical screen covers the largest frame and is at least 1 by 1.
  int32_t screenW = 1, screenH = 1;
  for (const auto& frame : spec.frames) {
    screenW = std::max(screenW, frame.width);
    screenH = std::max(screenH, frame.height);
  }
  ColorMapObject* global = MakeMap(spec.globalColors);
  bool ok = EGifPutScreenDesc(file, screenW, screenH, 8, 0, global) != GIF_ERROR;
  for (const auto& frame : spec.frames) {
    if (!ok) break;
    // Graphic-control block bytes: byte 0 holds the transparency flag in bit 0, and byte 3 holds
    // the transparent index.
    if (frame.transparentIndex >= 0 || frame.controlBlockWithoutFlag) {
      GifByteType block[4] = {0, 0, 0, 0};
      if (frame.transparentIndex >= 0) {
        block[0] = 1;
        block[3] = static_cast<GifByteType>(frame.transparentIndex);
      } else {
        block[3] = 1;
      }
      ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, block) != GIF_ERROR;
    }
    ColorMapObject* local = MakeMap(frame.localColors);
    ok = ok && EGifPutImageDesc(file, 0, 0, frame.width, frame.height, frame.interlaced, local) !=
                   GIF_ERROR;
    GifFreeMapObject(local);
    std::vector<GifPixelType> row(frame.width);
    auto put = [&](int y) {
      for (int x = 0; x < frame.width; ++x) row[x] = frame.pixels[y * frame.width + x];
      return EGifPutLine(file, row.data(), frame.width) != GIF_ERROR;
    };
    if (frame.interlaced) {
      // Interlaced rows go in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
      // every 2nd from 1. A 10-row frame is written as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      static constexpr int kStart[4] = {0, 4, 2, 1};
      static constexpr int kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4 && ok; ++pass) {
        for (int y = kStart[pass]; y < frame.height && ok; y += kStep[pass]) ok = put(y);
      }
    } else {
      for (int y = 0; y < frame.height && ok; ++y) ok = put(y);
    }
  }
  GifFreeMapObject(global);
  // Closing always runs, so giflib's file structure is released even after a failure; a failure
  // still yields an empty result.
  if (EGifCloseFile(file, &error) == GIF_ERROR) ok = false;
  return ok ? out : std::string();
}

GifSpec GradientGif(int32_t width, int32_t height, int colours) {
  GifSpec spec;
  for (int i = 0; i < colours; ++i) {
    // Evenly spaced grey levels: 4 colours give 0, 85, 170 and 255, and 1 colour gives only 0
    // because of the max.
    uint8_t level = static_cast<uint8_t>(i * 255 / std::max(colours - 1, 1));
    spec.globalColors.push_back({level, level, level});
  }
  GifFrame frame;
  frame.width = width;
  frame.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame.pixels.push_back(static_cast<uint8_t>((x + y) % colours));
  }
  spec.frames.push_back(frame);
  return spec;
}

}  // namespace gifwriter
