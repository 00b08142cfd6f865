/*
 * Turns the render command line into RenderOptions and draws one map frame off screen, saving it
 * as both a BMP and a PNG. ParseRenderOptions checks each value and the options that depend on
 * each other; RunRender then either hands the options to RunWindow or drives a FrameRenderer
 * through Open, Draw, an optional DrawPanel and Write, in that order. Open sets the program
 * folder, binds the 3D library, builds the drawing context with its canvases and opens the map,
 * whose view, route, jams and camera OpenMapInContext sets up. Draw clears the canvas and draws
 * the map pass, then the overlays, scale bar and compass, and Write saves canvas 0 to both files.
 */
#include "tools/render/FrameRenderer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/DibImage.h"
#include "engine/graphics/graphics.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/jMapPass.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/jRoadGraphOverlay.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/draw/route/jRouteList.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/scene3d/jScene3DSwitch.h"
#include "engine/draw/panel/jStatusBlock.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/common/ArgReader.h"
#include "tools/render/WindowView.h"

namespace render {
namespace {

// The largest width or height ParseSize accepts, in pixels; the smallest is 16.
constexpr int32_t kMaxSide = 8192;
// Used by Open when --ppm is absent: 4 pixels per millimetre for a frame whose shorter side is
// 240, scaled in proportion, so 480x800 gets 4 * 480 / 240 = 8.
constexpr double kPixelsPerMmPer240 = 4.0;

// True only when strtod used up the whole text and the result is finite, so "", "12abc" and "inf"
// all fail.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

// Splits at the first x or X; both sides must be numbers from 16 to kMaxSide, and fractions are
// cut off, so "800.7x600" gives 800 by 600.
bool ParseSize(const std::string& text, int32_t& width, int32_t& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  double w = 0.0;
  double h = 0.0;
  if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
  if (w < 16 || h < 16 || w > kMaxSide || h > kMaxSide) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

// The channel under mask widened to 8 bits by repeating its high bits.
uint8_t Widen(uint16_t pixel, uint16_t mask) {
  // A zero mask means the canvas has no such channel, and the channel reads as 0.
  if (mask == 0) return 0;
  int low = 0;
  while (((mask >> low) & 1) == 0) ++low;
  // low is the mask's lowest set bit and bits the number of set bits that follow it without a gap.
  int bits = 0;
  while (low + bits < 16 && ((mask >> (low + bits)) & 1) != 0) ++bits;
  // For a 5-bit mask 0xF800, low is 11 and v is 0 to 31; the loop repeats v twice into 10 bits,
  // and the shift by 2 keeps the top 8, so 31 becomes 255 and 0 stays 0.
  uint32_t v = (pixel & mask) >> low;
  // With 8 or more bits only the top 8 are kept.
  if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
  uint32_t out = 0;
  int filled = 0;
  for (; filled < 8; filled += bits) out = (out << bits) | v;
  return static_cast<uint8_t>(out >> (filled - 8));
}

// libpng's write callback: the io pointer is the std::string that EncodeCanvasPng passes to
// png_set_write_fn, so the PNG builds up in memory.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), length);
}

// Nothing is held outside the string, so a flush has nothing to do.
void FlushPng(png_structp) {}

// A name with no dot anywhere gets ".dcm" added, so "city" opens city.dcm while "city.map" stays
// as given; the name is then joined to --folder.
std::string MapPath(const RenderOptions& options) {
  std::string name = options.map;
  if (name.find('.') == std::string::npos) name += ".dcm";
  return platform::Utf16ToUtf8(platform::PathJoin(platform::Utf8ToUtf16(options.folder),
                                                  platform::Utf8ToUtf16(name)));
}

// The window the shell initialises the library for: not full screen, 45 degrees.
constexpr int kSceneWindowed = 1;
// Separate from --fov, which only sets jPerspective's field of view in OpenMapInContext.
constexpr float kSceneFieldOfViewDeg = 45.0f;

}  // namespace

// Options without a value are matched first; every other option takes a value, is offered to
// ParseRouteOption and is then checked against its own range. Checks between options run after the
// loop. --help returns true at once with options.help set and skips every required-option check.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                        std::string& error) {
  bool haveLat = false;
  bool haveLon = false;
  toolcommon::ArgReader reader(args);
  while (reader.Next()) {
    const std::string& arg = reader.Option();
    if (reader.IsHelp()) {
      options.help = true;
      return true;
    }
    if (arg == "--night") {
      options.night = true;
      continue;
    }
    if (arg == "--window") {
      options.window = true;
      continue;
    }
    if (arg == "--models") {
      options.models = true;
      continue;
    }
    if (arg == "--jams") {
      options.jams = true;
      continue;
    }
    if (arg == "--label-report") {
      options.labelReport = true;
      continue;
    }
    if (arg == "--buildings") {
      options.buildings = true;
      continue;
    }
    if (arg == "--fit") {
      options.route.fit = true;
      continue;
    }
    // Any option not matched above needs a value; a missing one ends parsing with the reader's
    // error.
    std::string value;
    if (!reader.Value(value)) {
      error = reader.Error();
      return false;
    }
    double number = 0.0;
    bool ok = true;
    // ParseRouteOption returns whether it knows the option; ok comes back false when it knows the
    // option but rejects the value, and it has then written the error.
    if (ParseRouteOption(arg, value, options.route, ok, error)) {
      if (!ok) return false;
    } else if (arg == "--folder") {
      options.folder = value;
    } else if (arg == "--map") {
      options.map = value;
    } else if (arg == "--out") {
      options.out = value;
    } else if (arg == "--window-frames") {
      // Must be a whole number, so 2.5 is rejected by the floor comparison.
      if (!ParseNumber(value, number) || number < 1 || number > 1e6 ||
          number != std::floor(number)) {
        error = "bad --window-frames " + value + " (1 to 1000000)";
        return false;
      }
      options.windowFrames = static_cast<uint32_t>(number);
    } else if (arg == "--panel") {
      if (!ParsePanelValues(value, options, error)) return false;
    } else if (arg == "--gps") {
      options.gpsDevice = value;
    } else if (arg == "--simulate") {
      if (!ParseSimulateValue(value, options, error)) return false;
    } else if (arg == "--replay") {
      options.replayFile = value;
    } else if (arg == "--route-line") {
      options.routeLineFile = value;
    } else if (arg == "--routes") {
      options.routesFile = value;
    } else if (arg == "--tilt") {
      // --tilt takes either a fraction from 0 to 1 or the camera's angle. --tilt 0.2 gives tilt
      // 0.2 and tiltDeg 0, so the default angle is used; --tilt 80 gives tilt kSceneCameraTilt and
      // tiltDeg 80, which OpenMapInContext passes to SetTilt. --tilt 0 leaves the camera off.
      if (!ParseNumber(value, number) ||
          !((number >= 0.0 && number <= 1.0) ||
            (number >= jPerspective::kMinTilt && number <= jPerspective::kMaxTilt))) {
        error = "bad --tilt " + value +
                " (0 to 1, 0.2 is the perspective view; or the camera's angle, 78 to 88 degrees)";
        return false;
      }
      options.tilt = number <= 1.0 ? number : kSceneCameraTilt;
      options.tiltDeg = number <= 1.0 ? 0.0 : number;
    } else if (arg == "--fov") {
      if (!ParseNumber(value, number) || !(number > 0.0 && number < 90.0)) {
        error = "bad --fov " + value + " (the tilted camera's field of view, above 0 and below 90)";
        return false;
      }
      options.fieldOfViewDeg = number;
    } else if (arg == "--jam-mode") {
      // Compared as a number, so "2.0" selects mode 2.
      if (!ParseNumber(value, number) || !(number == 1 || number == 2 || number == 3)) {
        error = "bad --jam-mode " + value + " (1 thin lines, 2 symbols, 3 wide lines)";
        return false;
      }
      options.jamMode = static_cast<int32_t>(number);
    } else if (arg == "--graph-overlay") {
      // A whole number from 0 to 7, read as the three flag bits named in the message.
      if (!ParseNumber(value, number) || number < 0 || number > 7 ||
          number != std::floor(number)) {
        error = "bad --graph-overlay " + value +
                " (0 to 7: 1 one-way arrows, 2 banned turns, 4 speeds)";
        return false;
      }
      options.graphOverlay = static_cast<uint32_t>(number);
    } else if (arg == "--size") {
      if (!ParseSize(value, options.width, options.height)) {
        error = "bad --size " + value + " (WxH, 16 to 8192 each)";
        return false;
      }
    } else if (arg == "--rotate") {
      // Both ends are open, so exactly -360 and 360 are rejected.
      if (!ParseNumber(value, number) || !(number > -360.0 && number < 360.0)) {
        error = "bad --rotate " + value + " (degrees, -360 to 360)";
        return false;
      }
      options.rotationDeg = number;
    } else if (arg == "--lat" || arg == "--lon" || arg == "--scale" || arg == "--ppm") {
      if (!ParseNumber(value, number)) {
        error = "bad number for " + arg + ": " + value;
        return false;
      }
      if (arg == "--lat") {
        if (std::fabs(number) >= 85.0) {
          error = "--lat must lie within +-85 degrees";
          return false;
        }
        options.latitudeDeg = number;
        haveLat = true;
      } else if (arg == "--lon") {
        if (std::fabs(number) > 180.0) {
          error = "--lon must lie within +-180 degrees";
          return false;
        }
        options.longitudeDeg = number;
        haveLon = true;
      } else if (arg == "--scale") {
        if (!(number >= 100.0 && number <= 1e8)) {
          error = "--scale must lie between 100 and 100000000";
          return false;
        }
        options.scale = number;
      } else {
        if (!(number > 0.0 && number <= 100.0)) {
          error = "--ppm must lie above 0 and at most 100";
          return false;
        }
        options.pixelsPerMm = number;
      }
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // --out may be missing only in a window, which writes no file.
  if (options.folder.empty() || options.map.empty() || (options.out.empty() && !options.window)) {
    error = "--folder, --map and --out (or --window) are required";
    return false;
  }
  if (!haveLat || !haveLon) {
    error = "--lat and --lon are required";
    return false;
  }
  // Counts the position sources given; more than one is rejected below.
  const int sources = (options.gpsDevice.empty() ? 0 : 1) + (options.simulate ? 1 : 0) +
                      (options.replayFile.empty() ? 0 : 1);
  // In the window with a GPS source, --to alone guides from where the car is: the simulated
  // drive's start (and course), or the first position of a receiver or a track.
  if (options.window && sources > 0 && options.route.haveTo && !options.route.haveFrom) {
    if (options.simulate) {
      options.route.from = {options.simulateLatitudeDeg * kRadiansPerDegree,
                            options.simulateLongitudeDeg * kRadiansPerDegree};
      options.route.haveFrom = true;
      if (!options.route.haveHeading) {
        options.route.headingDeg = options.simulateCourseDeg;
        options.route.haveHeading = true;
      }
    } else {
      // A receiver's or a track's first position is known only once the window runs, so only the
      // flag is set here.
      options.route.startAtGps = true;
    }
  }
  // Runs after the start may have been filled in above, so it sees the completed route options.
  if (!CheckRouteOptions(options.route, error)) return false;
  // A tilt of 0 counts as no tilt.
  if (options.models && !(options.tilt > 0.0)) {
    error = "--models goes with --tilt (the models stand in the tilted view)";
    return false;
  }
  if (options.buildings && !(options.tilt > 0.0)) {
    error = "--buildings goes with --tilt (the buildings rise in the tilted view)";
    return false;
  }
  if (sources > 1) {
    error = "--gps, --simulate and --replay exclude each other";
    return false;
  }
  if (sources > 0 && !options.window) {
    error = "--gps, --simulate and --replay need --window";
    return false;
  }
  return true;
}

// Expects exactly four comma-separated numbers: "1,2,3" fails on the third item because no comma
// follows it, and "1,2,3,4,5" fails on the fourth because one does. options is changed only after
// every check has passed.
bool ParseSimulateValue(const std::string& text, RenderOptions& options, std::string& error) {
  double values[4] = {};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    const bool last = i == 3;
    if (last != (comma == std::string::npos) ||
        !ParseNumber(text.substr(start, last ? std::string::npos : comma - start), values[i])) {
      error = "bad --simulate " + text + " (LAT,LON,COURSE,SPEED)";
      return false;
    }
    // After the fourth item comma is npos and start wraps round, but the loop ends there.
    start = comma + 1;
  }
  // The latitude has to lie strictly within 85 degrees, as --lat does.
  if (!(std::fabs(values[0]) < 85.0) || !(std::fabs(values[1]) <= 180.0)) {
    error = "--simulate: the latitude must lie within +-85 and the longitude within +-180";
    return false;
  }
  if (!(values[2] >= 0.0 && values[2] < 360.0) || !(values[3] >= 0.0 && values[3] < 70.0)) {
    error = "--simulate: the course must lie in [0, 360) degrees and the speed in [0, 70) m/s";
    return false;
  }
  options.simulate = true;
  options.simulateLatitudeDeg = values[0];
  options.simulateLongitudeDeg = values[1];
  options.simulateCourseDeg = values[2];
  options.simulateSpeedMps = values[3];
  return true;
}

// Replaces an extension only when its dot comes after the last '/', so "out/frame.bmp" gives
// "out/frame.png" and "out.d/frame" gives "out.d/frame.png"; '\' is not treated as a separator.
std::string PngPathFor(const std::string& bmpPath) {
  const size_t dot = bmpPath.rfind('.');
  const size_t slash = bmpPath.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    return bmpPath.substr(0, dot) + ".png";
  }
  return bmpPath + ".png";
}

// Writes 8-bit RGB without interlacing, splitting each 16-bit pixel into channels by the canvas's
// masks. It returns an empty string for a non-canvas or when libpng reports an error, which
// longjmps back to the setjmp below.
std::string EncodeCanvasPng(const GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return {};
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // One row of 3 bytes per pixel, refilled for each line of the canvas.
  std::vector<png_byte> row(static_cast<size_t>(canvas->width) * 3);
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendPng, FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas->width),
               static_cast<png_uint_32>(canvas->height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < canvas->height; ++y) {
    const uint16_t* pixels = CanvasRow(canvas, y);
    for (int32_t x = 0; x < canvas->width; ++x) {
      row[3 * x] = Widen(pixels[x], canvas->redMask);
      row[3 * x + 1] = Widen(pixels[x], canvas->greenMask);
      row[3 * x + 2] = Widen(pixels[x], canvas->blueMask);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Works in this order: checks the file, adds a map-table entry with its path and a chart set,
// selects the map, chooses its cell, then sets the view, rotation, night mode, route line, saved
// routes, overlay flags, jams, route, 3D mode and camera. The first failure returns false with its
// reason.
bool OpenMapInContext(jDrawContext& context, const RenderOptions& options, std::string& error) {
  const std::u16string path = platform::Utf8ToUtf16(MapPath(options));
  if (!platform::FileExists(path)) {
    error = "no map file " + MapPath(options);
    return false;
  }
  jMapTableEntry* entry = context.MapTable().AddEntry();
  if (entry == nullptr || !entry->SetPath(path.c_str())) {
    error = "no memory for the map table";
    return false;
  }
  entry->SetMapSet(new (std::nothrow) jChartSet(&context));
  // 0 means the map opened; any other result is reported as it stands.
  const int selected = context.SelectMapByName(path);
  if (selected != 0) {
    error = "cannot open the map (result " + std::to_string(selected) + ")";
    return false;
  }
  // The base chart is loaded once here, as the program does when it switches to a map.
  context.ChooseCell(jChartSet::Of(context.CurrentChartSet()));
  const jGeoPoint point{options.latitudeDeg * kRadiansPerDegree,
                        options.longitudeDeg * kRadiansPerDegree};
  // The frame's centre in whole pixels, so a width of 801 puts it at x 400.
  const jPoint anchor{options.width / 2, options.height / 2};
  // The scale asked for holds at the frame's centre, not at the projection's equator.
  context.SetTrueScale(true);
  context.SetView(options.scale, &point, &anchor);
  // Turned about the frame's centre, as following turns the view with the course.
  if (options.rotationDeg != 0.0) {
    context.SetRotation(anchor.x, anchor.y, options.rotationDeg * kRadiansPerDegree);
  }
  context.SetNightMode(options.night);
  if (!options.routeLineFile.empty()) {
    // Set before the load; Draw checks this flag to draw the route line over the map.
    context.routeLineActive = 1;
    if (LoadRouteLine(context, platform::Utf8ToUtf16(options.routeLineFile)) == 0) {
      error = "cannot load the route file " + options.routeLineFile;
      return false;
    }
  }
  if (!options.routesFile.empty() &&
      jRouteList::Load(platform::Utf8ToUtf16(options.routesFile), context.savedRoutes) == 0) {
    error = "cannot load the saved routes " + options.routesFile;
    return false;
  }
  context.graphOverlayFlags = options.graphOverlay;
  if (options.jams) {
    context.showJams = options.jamMode;
    // A missing or bad jam file leaves the map without jams; the loader has logged why.
    const int jams = context.LoadJams(0);
    // A nonzero result is only a warning; the frame is still drawn.
    if (jams != 0) std::fprintf(stderr, "render: no jams applied (result %d)\n", jams);
  }
  if (!PlanFrameRoute(context, options.route, error)) return false;
  // The 3D-library view is chosen before the camera tilts, as the program's mode switch does.
  if (options.models) context.SetScene3DMode(true);
  // tiltDeg is 0 when --tilt was a fraction or absent, and the default angle is used then.
  jPerspective::Instance().SetTilt(options.tiltDeg > 0.0 ? options.tiltDeg
                                                         : jPerspective::kDefaultTilt);
  jPerspective::Instance().SetFieldOfView(options.fieldOfViewDeg);
  // The camera is switched on only for a tilt above 0.
  if (options.tilt > 0.0) context.SetCamera3D(options.tilt);
  context.buildings = options.buildings ? 1 : 0;
  return true;
}

// Always unloads the library first, then loads it from its default path only with --models; a
// failed load prints a warning and the frame is drawn without models.
void BindSceneLibrary(bool models) {
  Scene3DLibrary& library = Scene3DLibrary::Instance();
  // A frame drawn before in this process may have left the library initialised for its folder.
  if (library.IsLoaded()) library.Uninitialize();
  library.Unload();
  if (!models) return;
  const std::u16string path = Scene3DLibrary::DefaultPath();
  if (!library.Load(path)) {
    std::fprintf(stderr, "render: no usable %s: drawing without 3D models\n",
                 platform::Utf16ToUtf8(path).c_str());
  }
}

void PrepareScene3D(jDrawContext& context, int32_t width, int32_t height) {
  // Does nothing unless the 3D view and the camera are both on.
  if (context.scene3DView == 0 || !context.CameraOn()) return;
  Scene3DLibrary& library = Scene3DLibrary::Instance();
  const int result =
      library.EnsureInitialized(nullptr, width, height, kSceneWindowed, kSceneFieldOfViewDeg);
  // A result of 2 updates the screen scale to the frame size and 0 turns the 3D view off so the
  // map is drawn flat; any other result changes nothing.
  if (result == 2) {
    context.UpdateScreenScale(width, height);
  } else if (result == 0) {
    context.SetScene3DMode(false);
  }
}

// Sets the program folder before binding the scene library and building the context. The pixel
// density comes from --ppm or from kPixelsPerMmPer240, a missing font only prints a warning, and
// the result is OpenMapInContext's.
bool FrameRenderer::Open(const RenderOptions& options, std::string& error) {
  platform::SetProgramFolder(platform::Utf8ToUtf16(options.folder));
  BindSceneLibrary(options.models);
  m_names = options.names;
  const double ppm = options.pixelsPerMm > 0.0
                         ? options.pixelsPerMm
                         : kPixelsPerMmPer240 * std::min(options.width, options.height) / 240.0;
  m_context.reset(new (std::nothrow) RenderContext(ppm));
  if (m_context == nullptr || !m_context->Valid()) {
    error = "no memory for the drawing context";
    return false;
  }
  if (m_context->GlyphFont() == nullptr) {
    std::fprintf(stderr, "render: no usable system.oaf in %s; drawing without text\n",
                 options.folder.c_str());
  }
  if (!m_context->MakeCanvases(options.width, options.height)) {
    error = "cannot make the canvases";
    return false;
  }
  m_width = options.width;
  m_height = options.height;

  return OpenMapInContext(*m_context, options, error);
}

// Moves an open renderer to another centre, scale and day or night mode, leaving the rotation and
// everything else alone; m_context is used without a check, so Open must have succeeded.
void FrameRenderer::SetView(double latitudeDeg, double longitudeDeg, double scale, bool night) {
  const jGeoPoint point{latitudeDeg * kRadiansPerDegree, longitudeDeg * kRadiansPerDegree};
  const jPoint anchor{m_width / 2, m_height / 2};
  // The scale asked for holds at the frame's centre, not at the projection's equator.
  m_context->SetTrueScale(true);
  m_context->SetView(scale, &point, &anchor);
  m_context->SetNightMode(night);
}

// Reads comma-separated key=value items, skipping empty ones, so "next=200,,left=900" is accepted;
// a later key overrides an earlier one. options.panel is set even when an item is then rejected.
bool ParsePanelValues(const std::string& text, RenderOptions& options, std::string& error) {
  options.panel = true;
  jPanelInputs& in = options.panelInputs;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    // After the last item start moves past the end, which ends the loop; empty text gives one
    // empty item and nothing else.
    start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
      error = "bad --panel item " + item + " (key=value)";
      return false;
    }
    const std::string key = item.substr(0, eq);
    const std::string value = item.substr(eq + 1);
    if (key == "status") {
      options.panelStatus = platform::Utf8ToUtf16(value);
      continue;
    }
    if (key == "turn" && (value == "finish" || value == "off")) {
      in.maneuverKind = value == "finish" ? kPanelFinish : kPanelOffRoute;
      continue;
    }
    double number = 0.0;
    // The 1e8 limit keeps the rounded value within int32_t range.
    if (!ParseNumber(value, number) || std::fabs(number) > 1e8) {
      error = "bad --panel number for " + key + ": " + value;
      return false;
    }
    // Rounded to the nearest whole number, so next=120.6 gives 121.
    const auto whole = static_cast<int32_t>(std::lround(number));
    // style takes only 1 or 2 and fix only 0 to 2; turn takes an angle within 180 degrees either
    // way, and other values fall through to the error below.
    if (key == "style" && (whole == 1 || whole == 2)) {
      options.panelStyle = whole;
    } else if (key == "turn" && std::fabs(number) <= 180.0) {
      in.maneuverKind = kPanelTurn;
      in.turnAngleDeg = static_cast<int16_t>(whole);
    } else if (key == "next") {
      in.maneuverDistanceM = whole;
    } else if (key == "left") {
      in.remainingDistanceM = whole;
    } else if (key == "time") {
      in.remainingTimeS = whole;
    } else if (key == "speed") {
      // speed is given in km/h and stored in m/s from the unrounded number, so speed=36 gives 10.
      in.speedMps = number / 3.6;
    } else if (key == "fix" && whole >= 0 && whole <= 2) {
      in.fixState = whole;
    } else {
      error = "bad --panel item " + item;
      return false;
    }
  }
  return true;
}

// Draws over the finished frame, so it is called after Draw. statusText points into
// options.panelStatus, which is used only during the call.
void FrameRenderer::DrawPanel(const RenderOptions& options) {
  RenderContext& context = *m_context;
  DeviceContext dc = context.FrameDc();
  jPanelInputs inputs = options.panelInputs;
  inputs.statusText = options.panelStatus.empty() ? nullptr : options.panelStatus.c_str();
  context.navPanStyle = static_cast<uint8_t>(options.panelStyle);
  // The same picture every time: the blinking pieces start from their first phase.
  ResetPanelBlinkCounters();
  DrawNavigationPanel(context, dc, inputs);
  // The signal bars follow the fix state the panel was given.
  static constexpr double kFixStates[] = {1.0, -1.0, -2.0};
  // ParsePanelValues keeps fix within 0 to 2, so the index stays inside the table.
  context.fixState = kFixStates[inputs.fixState];
  DrawGpsSignal(context, dc, -7, -5);
}

// Writes one line per road with its state, the room it had, its name's width, its label count and
// its name, then two summary lines. 3 of 4 eligible roads named prints "(75%)", and a zero count
// prints its own line, so there is no division by zero.
std::string LabelReportText(const jStreetNameReport& report) {
  std::string text;
  // snprintf cuts anything longer than the buffer; the road's name is appended afterwards, so it
  // is never cut.
  char line[128];
  for (const auto& [name, road] : report.Roads()) {
    // Checked in order, so a road out of view is "outside" even when it is short.
    const char* state = !road.InView()     ? "outside  "
                        : !road.Eligible() ? "short    "
                        : road.labels > 0  ? "named    "
                                           : "UNNAMED  ";
    std::snprintf(line, sizeof line, "%s room %5.0f px  name %4.0f px  labels %d  ", state,
                  road.roomPx, road.nameWidthPx, road.labels);
    text += line + platform::Utf16ToUtf8(name) + "\n";
  }
  const int32_t eligible = report.EligibleCount();
  const int32_t named = report.EligibleLabelledCount();
  if (eligible > 0) {
    std::snprintf(line, sizeof line, "named %d of %d eligible roads (%.0f%%)\n", named, eligible,
                  100.0 * named / eligible);
  } else {
    std::snprintf(line, sizeof line, "no eligible roads\n");
  }
  text += line;
  const int32_t inView = report.InViewCount();
  const int32_t carrying = report.InViewLabelledCount();
  if (inView > 0) {
    std::snprintf(line, sizeof line, "%d of %d named roads in view carry a name (%.0f%%)\n",
                  carrying, inView, 100.0 * carrying / inView);
  } else {
    std::snprintf(line, sizeof line, "no named roads in view\n");
  }
  return text + line;
}

// Clears the canvas, prepares the 3D view, resets the label list, draws the map pass, hands the
// placed labels to the report, then draws the road graph, the route overlays, status message,
// scale bar and compass on top. It returns the map pass's result, and RunRender treats 0 as a
// frame with nothing drawn.
int FrameRenderer::Draw(jStreetNameReport* report) {
  RenderContext& context = *m_context;
  DeviceContext dc = context.FrameDc();
  CanvasClear(Canvas(), context.backgroundColor);
  PrepareScene3D(context, m_width, m_height);
  if (report != nullptr) report->Clear();
  // What an earlier frame placed is not this one's.
  context.labelList.Clear();
  context.labelList.SetReport(report);
  context.labelList.SetNamesShown(m_names);
  // The compass and the scale bar are drawn over the finished map, as the program's screen
  // draws them: labels keep out of their boxes.
  context.screenFurniture = {context.CompassBox()};
  context.labelsClearOfScaleBar = true;
  // The right and bottom edges are inclusive, hence width and height less one.
  const int result = context.DrawView(dc, 0, 0, m_width - 1, m_height - 1);
  // The list is emptied into the report after each map; what the pass placed after the last
  // map (the current map's own cell, the labels waiting to the end) is still in it.
  if (report != nullptr) report->KeepPlaced(context.labelList.Placed());
  context.labelList.SetReport(nullptr);
  // The shell draws the road-graph overlay over the map pass.
  DrawShownRoadGraph(context, dc, jBox{0, 0, m_width - 1, m_height - 1});
  // The program's overlay pass draws an active route line over the finished map.
  if (context.routeLineActive != 0) DrawOverlays(context, dc);
  DrawStatusMessage(context, dc);
  DrawScaleBar(context, dc);
  context.DrawCompass(dc);
  return result;
}

// Writes the BMP first and the PNG from the same canvas beside it; a failed BMP skips the PNG. The
// PNG is written through WriteFileAtomically.
bool FrameRenderer::Write(const std::string& bmpPath, std::string& error) const {
  CDibImage image;
  if (!image.CreateFromCanvas(Canvas()) ||
      image.SaveBmp(platform::Utf8ToUtf16(bmpPath).c_str()) == 0) {
    error = "cannot write " + bmpPath;
    return false;
  }
  const std::string png = EncodeCanvasPng(Canvas());
  const std::string pngPath = PngPathFor(bmpPath);
  if (png.empty() || !platform::WriteFileAtomically(platform::Utf8ToUtf16(pngPath), png)) {
    error = "cannot write " + pngPath;
    return false;
  }
  return true;
}

GraphicsCanvas* FrameRenderer::Canvas() const {
  return m_context != nullptr ? m_context->Canvas(0) : nullptr;
}

// Returns 0 for --help or a frame written, 2 for a wrong command line, and 1 when the map cannot
// be opened, nothing is drawn or a file cannot be written. On success it prints both file paths
// and then the label report, if one was asked for.
int RunRender(const std::vector<std::string>& args) {
  RenderOptions options;
  std::string error;
  const bool parsed = ParseRenderOptions(args, options, error);
  const bool help = parsed && options.help;
  if (help || !parsed) {
    // A parse error is printed first after "render: " and followed by the usage; --help prints
    // only the usage, to stdout.
    std::fprintf(help ? stdout : stderr,
                 "%s%s%susage: render --folder DIR --map NAME --lat DEG --lon DEG "
                 "--scale N --size WxH [--night] [--ppm N] [--rotate DEG] [--panel VALUES]\n"
                 "              [--route-line FILE.way] [--routes routes.dat] [--tilt T [--models] [--buildings] [--fov DEG]]\n"
                 "              [--jams [--jam-mode 1|2|3]] [--graph-overlay FLAGS] [--label-report]\n"
                 "              [--from LAT,LON --to LAT,LON [--via LAT,LON]... [--heading DEG] [--fit]] --out frame.bmp\n"
                 "       render --window --folder DIR --map NAME --lat DEG --lon DEG [--scale N] "
                 "[--size WxH] [--night] [--ppm N] [--rotate DEG] [--window-frames N]\n"
                 "              [--gps DEVICE | --simulate LAT,LON,COURSE,SPEED | --replay FILE]\n"
                 "              [[--from LAT,LON] --to LAT,LON [--via LAT,LON]...]\n",
                 help ? "" : "render: ", error.c_str(), help ? "" : "\n");
    return help ? 0 : 2;
  }
  // Window mode hands the options to RunWindow and skips the renderer here.
  if (options.window) return RunWindow(options);
  FrameRenderer renderer;
  if (!renderer.Open(options, error)) {
    std::fprintf(stderr, "render: %s\n", error.c_str());
    return 1;
  }
  jStreetNameReport report;
  if (renderer.Draw(options.labelReport ? &report : nullptr) == 0) {
    std::fprintf(stderr, "render: the map pass drew nothing\n");
    return 1;
  }
  // Drawn after the map so the panel sits on top, and before Write so it is saved with the frame.
  if (options.panel) renderer.DrawPanel(options);
  if (!renderer.Write(options.out, error)) {
    std::fprintf(stderr, "render: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n%s\n", options.out.c_str(), PngPathFor(options.out).c_str());
  if (options.labelReport) std::fputs(LabelReportText(report).c_str(), stdout);
  return 0;
}

}  // namespace render
