// Draws frames of a map without a screen: opens a map of a program folder in a RenderContext,
// sets the view, and draws the map pass with the scale bar and the compass into a 16-bit canvas,
// which it writes as a bitmap file and as a PNG beside it.
//
//   render --folder DIR --map NAME --lat DEG --lon DEG --scale N --size WxH [--night]
//          [--ppm PIXELS_PER_MM] [--rotate DEG] [--panel VALUES] [--route-line FILE.way]
//          [--routes routes.dat] [--tilt T [--models] [--buildings] [--fov DEG]]
//          [--jams [--jam-mode 1|2|3]]
//          [--graph-overlay FLAGS] [--label-report]
//          [--from LAT,LON --to LAT,LON [--via LAT,LON]... [--heading DEG] [--fit]] --out frame.bmp
//   render --window ... (the map in a window instead; see WindowView.h), which may follow a
//          GPS source: --gps DEVICE, --simulate LAT,LON,COURSE,SPEED or --replay FILE, and
//          guide along a route to --to from where the car is
//
// --route-line loads a route file as the active route line, drawn over the map; --routes loads
// saved routes, whose points are drawn on the map; --tilt sets
// the perspective camera's tilt (0.2 is the program's perspective view), or with a value of 78 to
// 88 the camera's angle in degrees with the perspective view on. --models lays the 3D library's
// building models (libRelief3D.so and the map's ".DC3" file in the folder) over the tilted view;
// without the library the frame is drawn without them. --buildings raises the map's buildings
// (the charts with an area height) and its raised junctions out of the tilted view, with the
// found route lifted over raised roads. --fov widens the tilted camera's field of view (30
// degrees by default), which brings the horizon and the sky above it into the frame.
//
// --jams loads the map's jam file (beside the map, ".jam") and shows it in the form --jam-mode
// sets ("ShowJams": 1 thin lines, 2 symbols, 3 wide lines, the default); --graph-overlay shows
// the road graph's state: 1 one-way arrows, 2 banned turns, 4 speeds, added together.
//
// --label-report prints, after the frame, every named road drawn in it: whether it is eligible
// for a name (its longest piece drawn in the view at least 1.3 times the name's width) and
// whether it got one, and the share of eligible roads named.
//
// --panel draws the navigation panel and the GPS signal over the map with the given guidance
// values, a comma-separated list of key=value: style (1 banded, 2 column), status (text),
// turn (degrees of the next manoeuvre; "finish" or "off" instead), next (metres to it), left
// (metres to the finish), time (seconds to the finish), speed (km/h), fix (0 fix, 1 no fix,
// 2 no signal). For example: --panel "style=1,status=<On Route>,turn=90,next=350,left=12300,
// time=3720,speed=54".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "tools/render/RenderContext.h"
#include "tools/render/RouteFrame.h"

struct GraphicsCanvas;
class jStreetNameReport;

namespace render {

struct RenderOptions {
  std::string folder;  // the program folder: the map, "system.oaf"
  std::string map;     // the map's file name, ".dcm" added when it has no extension
  double latitudeDeg = 0.0;
  double longitudeDeg = 0.0;
  double scale = 25000.0;  // scale denominator
  double rotationDeg = 0.0;  // --rotate: the view turned as following turns it (the course)
  int32_t width = 240;
  int32_t height = 320;
  bool night = false;
  double pixelsPerMm = 0.0;  // 0: 4 per 240 pixels of the shorter side
  std::string out;           // the bitmap file; the PNG goes beside it
  bool panel = false;        // --panel given
  int panelStyle = 1;        // "NavPanStyle": 2 column, any other banded
  std::u16string panelStatus;
  jPanelInputs panelInputs;  // statusText points into panelStatus when drawn
  bool window = false;         // --window: show the map in a window (WindowView.h)
  uint32_t windowFrames = 0;   // --window-frames: quit after this many frames; 0 never
  // The window's GPS source (at most one): a receiver's device, a simulated drive, or a track
  // replayed from a text file of "lat lon" lines (degrees).
  std::string gpsDevice;       // --gps DEVICE
  bool simulate = false;       // --simulate LAT,LON,COURSE,SPEED
  double simulateLatitudeDeg = 0.0;
  double simulateLongitudeDeg = 0.0;
  double simulateCourseDeg = 0.0;  // clockwise from north
  double simulateSpeedMps = 0.0;
  std::string replayFile;      // --replay FILE
  std::string routeLineFile;   // --route-line FILE.way: drawn as the active route line
  std::string routesFile;      // --routes routes.dat: the saved routes
  double tilt = 0.0;           // --tilt: the perspective camera's tilt, 0 = plan view
  double tiltDeg = 0.0;        // --tilt 78 to 88: the camera's angle; 0 leaves the default
  bool models = false;         // --models: the 3D library's models over the tilted view
  bool buildings = false;      // --buildings: the map's buildings raised in the tilted view
  double fieldOfViewDeg = jPerspective::kDefaultFieldOfView;  // --fov
  bool jams = false;           // --jams: the map's jam file applied
  int32_t jamMode = 3;         // --jam-mode: "ShowJams"
  uint32_t graphOverlay = 0;   // --graph-overlay: the graph-overlay flags
  bool labelReport = false;    // --label-report: the frame's named roads and their names
  bool names = true;           // false: the frame without names (the benchmarks' peer figure)
  render::RouteFrameOptions route;  // --from, --to, --via, --heading, --fit (RouteFrame.h)

  bool help = false;  // --help: the usage, nothing drawn

  bool HasGpsSource() const { return !gpsDevice.empty() || simulate || !replayFile.empty(); }
};

// Reads the --simulate value "LAT,LON,COURSE,SPEED" (degrees, degrees, degrees, m/s) into
// options; false with a reason.
bool ParseSimulateValue(const std::string& text, RenderOptions& options, std::string& error);

// Reads the --panel value list into options; false with a reason.
bool ParsePanelValues(const std::string& text, RenderOptions& options, std::string& error);

// Parses the command line (without the program name); false with a reason. With --help (or -h)
// it stops there and sets options.help.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                        std::string& error);

// The text --label-report prints for a frame's report: one line per named road, then the
// share of eligible roads named ("no eligible roads" when there is none) and the share of the
// named roads in view that carry a name.
std::string LabelReportText(const jStreetNameReport& report);

// Opens the map of options in context as the current one and sets the view: the options' point
// in the middle of a width x height frame at their scale, the palette by night; false with a
// reason. The context's program folder must be the options' folder.
bool OpenMapInContext(jDrawContext& context, const RenderOptions& options, std::string& error);

// Binds the program's 3D library afresh from the program folder when models are wanted, and
// unbinds it otherwise; says on standard error when models are wanted and it is missing.
void BindSceneLibrary(bool models);

// What the shell does before each frame: with the 3D-library view on and the camera on, makes
// sure the library is initialised for a width x height window (windowed, 45 degrees); a new
// initialisation recomputes the screen scale, a failed one switches the 3D-library view off.
void PrepareScene3D(jDrawContext& context, int32_t width, int32_t height);

// The PNG's path for a bitmap path: ".bmp" replaced by ".png" (or ".png" appended).
std::string PngPathFor(const std::string& bmpPath);

// PNG bytes (8-bit RGB) of a canvas's pixels; empty on failure.
std::string EncodeCanvasPng(const GraphicsCanvas* canvas);

class FrameRenderer {
 public:
  // Makes the context for the program folder (which becomes the program's folder), its
  // canvases, and opens the map as the current one; false with a reason.
  bool Open(const RenderOptions& options, std::string& error);
  // Moves the view: the point in the middle of the frame at scale; the palette by night.
  void SetView(double latitudeDeg, double longitudeDeg, double scale, bool night);
  // Clears the canvas to the background and draws one frame: the maps, the last drawing
  // failure, the scale bar and the compass. The map pass's result (1 drawn).
  // With a report, the street-name placement fills it (emptied first).
  int Draw(jStreetNameReport* report = nullptr);
  // Draws the navigation panel and the GPS signal with the given values over the frame.
  void DrawPanel(const RenderOptions& options);
  // Writes the frame as a bitmap file and as a PNG beside it; false with a reason.
  bool Write(const std::string& bmpPath, std::string& error) const;

  GraphicsCanvas* Canvas() const;
  RenderContext* Context() const { return m_context.get(); }

 private:
  std::unique_ptr<RenderContext> m_context;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_names = true;
};

// The whole tool: parse, open, draw, write; prints where the pictures are. Exit status 0 (also
// for --help, usage on standard output), 1 when the frame cannot be made, 2 for a wrong command
// line (usage on standard error).
int RunRender(const std::vector<std::string>& args);

}  // namespace render
