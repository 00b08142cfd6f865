// Golden images for picture tests: a whole canvas compared pixel for pixel with a PNG kept in the
// source tree beside the test.
//
//   EXPECT_TRUE(MatchesGolden(canvas, GoldenFolderBeside(__FILE__) + u"panel.png"));
//
// With ORTNAV_UPDATE_GOLDEN=1 in the environment the comparison writes the canvas as the new
// golden image instead and passes (scripts/update-golden runs the picture tests that way). On a
// mismatch it writes NAME.actual.png and NAME.diff.png (matching pixels washed out, differing ones
// red) into the folder ORTNAV_GOLDEN_DIFF_DIR names, else "golden-diff" beside the test program,
// and the failure message says where.
//
// The files are 8-bit RGB PNGs: each channel of the canvas's 16-bit pixel is widened to 8 bits
// by repeating its high bits, so the image shows true colours and maps back to the same pixel.
// Written with zlib alone; the reader accepts what the writer makes and any non-interlaced
// 8-bit RGB PNG (all five row filters), and checks every length and checksum.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct GraphicsCanvas;
namespace platform::fw {
struct Frame565;
}

namespace testsupport {

// An RGB image, 3 bytes per pixel, rows top first.
struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

// The canvas's width x height pixels (not its stride) in 8-bit RGB.
RgbImage CanvasToRgb(const GraphicsCanvas* canvas);

// A display frame (RGB565) in 8-bit RGB.
RgbImage FrameToRgb(const platform::fw::Frame565& frame);

// PNG bytes of an image, and the image of PNG bytes (false with a reason).
std::string EncodePng(const RgbImage& image);
bool DecodePng(const std::string& bytes, RgbImage& image, std::string& error);

// The folder "golden/" beside a source file (pass __FILE__), ending in '/'.
std::u16string GoldenFolderBeside(const char* sourceFile);

// ORTNAV_UPDATE_GOLDEN is set to 1.
bool UpdateGoldenRequested();

// Compares (or, when an update is requested, writes) the golden image at path.
::testing::AssertionResult MatchesGolden(const GraphicsCanvas* canvas,
                                         const std::u16string& goldenPath);
// The same for what a display showed.
::testing::AssertionResult MatchesGolden(const platform::fw::Frame565& frame,
                                         const std::u16string& goldenPath);
::testing::AssertionResult MatchesGoldenImage(const RgbImage& actual,
                                              const std::u16string& goldenPath);

}  // namespace testsupport
