// The pictures a headless run of the program leaves: the frames of --frames (24-bit .bmp files,
// rows bottom-up) read back as 0xRRGGBB pixels, and the intro picture as the screen shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A frame file's pixels as 0xRRGGBB, rows top first; empty when it cannot be read.
std::vector<uint32_t> ReadFrameFile(const std::string& path, int32_t width, int32_t height);

// The intro picture of programFolder ("oa_intro.gif") as the screen shows it, in the frame
// files' colours; empty when it cannot be read.
std::vector<uint32_t> IntroAsShown(const std::string& programFolder, int32_t width,
                                   int32_t height);

// The colour most pixels have.
uint32_t DominantColour(const std::vector<uint32_t>& pixels);

// The share (0..1) of pixels that differ between two pictures of one size (1 for sizes apart).
double ChangedShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// Pixels of the navigation panel's sketch green (0, 128, 0), give or take the 15-bit frame's
// rounding, in the panel's top-right box (48 panel units of min(width, height) / 180 pixels)
// of a frame of that size; 0 for a frame of another size.
int PanelSketchPixels(const std::vector<uint32_t>& frame, int32_t width, int32_t height);

}  // namespace testsupport
