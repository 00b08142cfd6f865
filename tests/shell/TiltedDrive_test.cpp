// A guided drive as the driver sees it, flat, tilted and with the 3D library's building models:
// the program (the built ortnav, beside it libRelief3D.so and the demo city's models) runs
// headless at 640 x 480 while nmea-feed drives it east along Castle Avenue, a straight street of
// the demo city, with the finish at the street's end. In every view the car arrow points along the
// route's ribbon ahead of it, and the tilted views draw the route as a broad band.
//
// The directions are read from the frame: the arrow's tip seen from the middle of its red
// pixels, and the line through the middles of the route in the rows ahead of the car. The models
// run needs its own process: the library is looked for beside the program.
//
// On Monaco, among its tall blocks, the models view is looked at in every frame of a short drive
// from the moment the map follows the car: the car on the route and along its road, the route
// unbroken ahead of it though models stand beside and behind it.
//
// And the frame a script takes as soon as the map follows is the followed view, flat and
// tilted: the car, which started outside the stored view, at the following place, pointing along
// the route from that frame on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/route/jArrivalWatch.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/gps/jGuidanceStep.h"
#include "platform/files/File.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tests/support/images/FrameBmpFile.h"
#include "tests/support/program/NmeaFeedProcess.h"
#include "tests/support/program/ProgramFolderCopy.h"
#include "shell/OrtnavSession.h"
#include "shell/SettingsTable.h"
#include "tests/support/program/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// Castle Avenue, the demo city's street west to east through its centre crossing: the drives
// run along it between these two longitudes, the finish at the east end.
constexpr double kAvenueLatitude = 55.7500;
constexpr double kStreetWest = 37.6100;
constexpr double kStreetEast = 37.6170;

bool IsArrowRed(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) > 150 && ((rgb >> 8) & 0xFF) < 60 && (rgb & 0xFF) < 60;
}
bool IsRouteYellow(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) < 80;
}

struct ArrowOnScreen {
  bool found = false;
  double x = 0.0;
  double y = 0.0;
  double headingDeg = 0.0;  // clockwise from the screen's up
  size_t pixels = 0;
};

// The largest patch of arrow red in the lower middle of the frame, and the direction from its
// middle to its farthest pixel (the tip).
ArrowOnScreen FindArrow(const testsupport::FramePixels& frame) {
  std::set<std::pair<int32_t, int32_t>> red;
  for (int32_t y = frame.height / 2; y < frame.height; ++y) {
    for (int32_t x = frame.width / 4; x < frame.width * 3 / 4; ++x) {
      if (IsArrowRed(frame.At(x, y))) red.insert({x, y});
    }
  }
  std::vector<std::pair<int32_t, int32_t>> best;
  std::set<std::pair<int32_t, int32_t>> seen;
  for (const auto& start : red) {
    if (seen.count(start) != 0) continue;
    std::vector<std::pair<int32_t, int32_t>> patch;
    std::vector<std::pair<int32_t, int32_t>> stack{start};
    seen.insert(start);
    while (!stack.empty()) {
      const auto p = stack.back();
      stack.pop_back();
      patch.push_back(p);
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const std::pair<int32_t, int32_t> n{p.first + dx, p.second + dy};
        if (red.count(n) != 0 && seen.insert(n).second) stack.push_back(n);
      }
    }
    if (patch.size() > best.size()) best = std::move(patch);
  }
  ArrowOnScreen arrow;
  if (best.size() < 100) return arrow;
  for (const auto& [x, y] : best) {
    arrow.x += x;
    arrow.y += y;
  }
  arrow.x /= static_cast<double>(best.size());
  arrow.y /= static_cast<double>(best.size());
  double farthest = -1.0;
  for (const auto& [x, y] : best) {
    const double d = std::hypot(x - arrow.x, y - arrow.y);
    if (d > farthest) {
      farthest = d;
      arrow.headingDeg = std::atan2(x - arrow.x, arrow.y - y) * kDegreesPerRadian;
    }
  }
  arrow.pixels = best.size();
  arrow.found = true;
  return arrow;
}

bool IsRoute(uint32_t rgb) {
  const bool blue = ((rgb >> 16) & 0xFF) < 60 && ((rgb >> 8) & 0xFF) < 60 && (rgb & 0xFF) > 100;
  return blue || IsRouteYellow(rgb);
}

struct RibbonAhead {
  int rows = 0;              // rows that show the route ahead of the arrow
  double headingDeg = 0.0;   // clockwise from the screen's up
  double medianWidth = 0.0;  // of the route (band, core and its arrows) in those rows
};

// The route in the rows 50 to 110 pixels ahead of the arrow's middle (clear of its tip): in each
// row the run of route colours met nearest the run of the row before, its middle and width, and
// the line through the middles.
constexpr int32_t kRouteGapPixels = 4;

// The arrow's own shape reads to a few degrees; a car turned off its road is 30 or more.
constexpr double kRoadHeadingToleranceDeg = 12.0;

RibbonAhead FindRibbon(const testsupport::FramePixels& frame, const ArrowOnScreen& arrow) {
  RibbonAhead ribbon;
  std::vector<double> xs;
  std::vector<double> ys;
  std::vector<double> widths;
  double middle = arrow.x;
  for (int32_t y = static_cast<int32_t>(arrow.y) - 50; y >= arrow.y - 110 && y >= 0; y -= 2) {
    int32_t at = -1;
    for (int32_t d = 0; d <= 20 && at < 0; ++d) {
      for (int32_t x : {static_cast<int32_t>(middle) - d, static_cast<int32_t>(middle) + d}) {
        if (x >= 0 && x < frame.width && IsRoute(frame.At(x, y))) {
          at = x;
          break;
        }
      }
    }
    if (at < 0) continue;
    // The route's direction arrows are outlined in a blended colour that is neither the band's
    // nor the arrow's: a row's run goes on over such gaps of a few pixels.
    const auto runEnd = [&](int32_t from, int32_t step) {
      for (int32_t end = from;;) {
        int32_t next = -1;
        for (int32_t k = 1; k <= kRouteGapPixels && next < 0; ++k) {
          const int32_t x = end + k * step;
          if (x >= 0 && x < frame.width && IsRoute(frame.At(x, y))) next = x;
        }
        if (next < 0) return end;
        end = next;
      }
    };
    const int32_t left = runEnd(at, -1);
    const int32_t right = runEnd(at, 1);
    middle = (left + right) * 0.5;
    xs.push_back(middle);
    ys.push_back(y);
    widths.push_back(right - left + 1);
  }
  ribbon.rows = static_cast<int>(xs.size());
  if (ribbon.rows < 3) return ribbon;
  std::sort(widths.begin(), widths.end());
  ribbon.medianWidth = widths[widths.size() / 2];
  double mx = 0.0;
  double my = 0.0;
  for (size_t i = 0; i < xs.size(); ++i) {
    mx += xs[i];
    my += ys[i];
  }
  mx /= static_cast<double>(xs.size());
  my /= static_cast<double>(ys.size());
  double sxy = 0.0;
  double syy = 0.0;
  for (size_t i = 0; i < xs.size(); ++i) {
    sxy += (ys[i] - my) * (xs[i] - mx);
    syy += (ys[i] - my) * (ys[i] - my);
  }
  // Going up the screen, x changes by -sxy / syy a row.
  ribbon.headingDeg = std::atan2(-sxy / syy, 1.0) * kDegreesPerRadian;
  return ribbon;
}

double AngleBetweenDeg(double a, double b) {
  double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

// The share of route colours around the car: in the disc about the arrow's middle twice as wide
// as the arrow, its own red and white halo left out. The route runs under a car on it and fills
// a good part of the disc; a car set beside its route has the road's and the park's colours
// round it.
double RouteShareAroundArrow(const testsupport::FramePixels& frame, const ArrowOnScreen& arrow) {
  const double radius = 2.2 * std::sqrt(static_cast<double>(arrow.pixels) / kPi);
  int around = 0;
  int route = 0;
  for (int32_t y = static_cast<int32_t>(arrow.y - radius); y <= arrow.y + radius; ++y) {
    for (int32_t x = static_cast<int32_t>(arrow.x - radius); x <= arrow.x + radius; ++x) {
      if (x < 0 || y < 0 || x >= frame.width || y >= frame.height ||
          std::hypot(x - arrow.x, y - arrow.y) > radius) {
        continue;
      }
      const uint32_t rgb = frame.At(x, y);
      const bool white =
          ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200;
      if (IsArrowRed(rgb) || white) continue;
      ++around;
      if (IsRoute(rgb)) ++route;
    }
  }
  return around > 0 ? static_cast<double>(route) / around : 0.0;
}

// The speed of a drive, the feed's pace (times real time) and the screen it is seen on. A feed
// faster than real time outruns a build too slow for it (a sanitizer's, on a busy machine): it
// takes several fixes together, and the drive ends before the frames a fix apart do. With
// outrunOk the script's wait for the next fix then ends it after fixWaitMs, and the frames it
// did not take are left empty.
struct DriveSetting {
  double speedKmh = 12.0;
  int pace = 1;
  int32_t width = kWidth;
  int32_t height = kHeight;
  bool outrunOk = false;
  int fixWaitMs = 120000;
};

class TiltedDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path base = m_dir.NativePath();
    m_folder = testsupport::ProgramFolderCopy(ORTNAV_PROGRAM_FOLDER_DIR, base / "program");
    for (const char* name : {"ortnav", "libRelief3D.so", "democity.DC3"}) {
      const fs::path from = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / name;
      ASSERT_TRUE(fs::exists(from)) << from;
      fs::copy_file(from, fs::path(m_folder) / name, fs::copy_options::overwrite_existing);
    }
    m_drive = (base / "drive.txt").string();
    std::ofstream drive(m_drive);
    drive << kAvenueLatitude << ' ' << kStreetWest << '\n'
          << kAvenueLatitude << ' ' << kStreetEast << '\n';
  }

  struct DriveFrame {
    testsupport::FramePixels pixels;
    // Where the car was and what the route had left when the frame was taken, and the program's
    // own output: what a failure needs to be read.
    std::string notes;
  };

  // Runs a drive in the view given by the profile's "Screen" (tilted) and "State3D" (bit 1: the
  // models); the frame taken once the car has driven 60 m with the route shown.
  // The navigator on MAP in the program folder, its receiver on PORT, run through SCRIPT with
  // its frames in FRAMES and what it prints in BASE/out.txt.
  int RunOrtnav(const std::string& port, const fs::path& base, const std::string& profile,
                const std::string& script, const std::string& frames, const std::string& map,
                int32_t width = kWidth, int32_t height = kHeight) {
    const std::string command =
        "ORTNAV_SERIAL_PORTS='1=" + port + "' ORTNAV_STORAGE_CARDS='" + base.string() + "' '" +
        m_folder + "/ortnav' --folder '" + m_folder + "' --profile '" + profile + "' --screen " +
        std::to_string(width) + 'x' + std::to_string(height) + " --script '" + script +
        "' --frames '" + frames + "' '" + m_folder + "/" + map + "' > '" +
        (base / "out.txt").string() + "' 2>&1";
    return std::system(command.c_str());
  }

  DriveFrame Drive(const std::string& name, bool tilted, bool models, double speedKmh) {
    const fs::path base = fs::path(m_dir.NativePath()) / name;
    fs::create_directories(base);
    const std::string profile = (base / "Settings.reg").string();
    {
      platform::SettingsStore store(platform::Utf8ToUtf16(profile));
      store.SetInt("ShowStartMenu", 0);
      store.SetInt("Screen", tilted ? 1 : 0);
      store.SetInt("DefState3D", 2);
      store.SetInt("State3D", models ? 2 : 0);
      store.SetInt("StartLat", shell::AngleToStored(kAvenueLatitude * kRadiansPerDegree));
      store.SetInt("StartLon", shell::AngleToStored(kStreetWest * kRadiansPerDegree));
      store.SetInt("StartScale", 5000);
      store.SetInt("FinishLat", shell::AngleToStored(kAvenueLatitude * kRadiansPerDegree));
      store.SetInt("FinishLon", shell::AngleToStored(kStreetEast * kRadiansPerDegree));
      EXPECT_TRUE(store.Flush());
    }
    const std::string script = (base / "script").string();
    {
      // The GPS button is the bottom row's middle cell.
      std::ofstream out(script);
      out << "await idle 60000\ntap " << kWidth / 2 << ' ' << kHeight - 55
          << "\nawait gps-fix 120000\nawait following 120000\nawait route 120000\n"
             "await moved 60 120000\nawait route 120000\nframe drive\nclose\n";
    }
    // In real time: at 40 km/h the street lasts some 40 s, so a program slow to start (a
    // sanitizer build on a busy machine) still follows the car with most of the street ahead of
    // it; slower drives leave more.
    testsupport::NmeaFeedProcess feed(
        NMEA_FEED_PROGRAM, "--generate " + m_drive + " --speed-kmh " + std::to_string(speedKmh));
    EXPECT_FALSE(feed.Path().empty());
    const std::string frames = (base / "frames").string();
    const int status = RunOrtnav(feed.Path(), base, profile, script, frames, "democity.dcm");
    feed.Stop();
    EXPECT_EQ(status, 0) << name;
    DriveFrame frame{testsupport::ReadFrameBmpFile(frames + "/drive.bmp"), {}};
    std::string text;
    for (const fs::path& notes : {fs::path(frames) / "drive.txt", base / "out.txt"}) {
      if (platform::ReadWholeFile(platform::Utf8ToUtf16(notes.string()), text)) {
        frame.notes += notes.filename().string() + ":\n" + text;
      }
    }
    return frame;
  }

  // A drive in the models view on Monaco along the planned route between two points (a way
  // file nmea-feed drives along the streets), a frame taken as soon as the map follows and then
  // at each of the `fixes` fixes after it; empty when the build imported no Monaco.
  std::vector<DriveFrame> MonacoModelsDrive(const std::string& name, const jGeoPoint (&ends)[2],
                                            int fixes, const DriveSetting& setting = {}) {
    std::vector<DriveFrame> frames;
    const fs::path base = fs::path(m_dir.NativePath()) / name;
    fs::create_directories(base);
    for (const char* file : {"monaco.dcm", "monaco.DC3"}) {
      const fs::path from = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / file;
      if (!fs::exists(from)) return frames;
      fs::copy_file(from, fs::path(m_folder) / file, fs::copy_options::overwrite_existing);
    }
    const std::string way = (base / "drive.way").string();
    EXPECT_TRUE(
        platform::WriteFileAtomically(platform::Utf8ToUtf16(way), FormatRouteFile(ends, 2)));
    const std::string profile = (base / "Settings.reg").string();
    {
      platform::SettingsStore store(platform::Utf8ToUtf16(profile));
      store.SetInt("ShowStartMenu", 0);
      store.SetInt("Screen", 1);
      store.SetInt("DefState3D", 2);
      store.SetInt("State3D", 2);
      store.SetInt("StartLat", shell::AngleToStored(ends[0].latitude));
      store.SetInt("StartLon", shell::AngleToStored(ends[0].longitude));
      store.SetInt("StartScale", 5000);
      store.SetInt("FinishLat", shell::AngleToStored(ends[1].latitude));
      store.SetInt("FinishLon", shell::AngleToStored(ends[1].longitude));
      EXPECT_TRUE(store.Flush());
    }
    const std::string script = (base / "script").string();
    {
      // The frame that first shows the followed view is looked at, and one at each of the
      // fixes after it. A fix a second moves the car 3.3 m at 12 km/h: "await moved 2" waits
      // for the next one. The feed runs in real time, so slowly that a sanitizer build drawing
      // the models on a busy machine still has most of the street ahead at the last frame (a
      // faster drive leaves out the fixes such a build is too slow for).
      // The GPS button's row is twice as high on the big screens.
      const int32_t row = std::min(setting.width, setting.height) >= 480 ? 55 : 27;
      std::ofstream out(script);
      out << "await idle 60000\ntap " << setting.width / 2 << ' ' << setting.height - row
          << "\nawait gps-fix 120000\nawait following 120000\nframe f0\n";
      for (int i = 1; i <= fixes; ++i) {
        out << "await moved 2 " << setting.fixWaitMs << "\nframe f" << i << '\n';
      }
      out << "close\n";
    }
    testsupport::NmeaFeedProcess feed(
        NMEA_FEED_PROGRAM, "--generate " + way + " --folder " + m_folder +
                               " --map monaco --speed-kmh " + std::to_string(setting.speedKmh) +
                               " --speed " + std::to_string(setting.pace));
    EXPECT_FALSE(feed.Path().empty());
    const std::string shots = (base / "frames").string();
    const int status = RunOrtnav(feed.Path(), base, profile, script, shots, "monaco.dcm",
                                 setting.width, setting.height);
    feed.Stop();
    const bool outrun =
        setting.outrunOk && WIFEXITED(status) && WEXITSTATUS(status) == shell::kExitScriptTimeOut;
    EXPECT_TRUE(status == 0 || outrun) << name << ": " << status;
    for (int i = 0; i <= fixes; ++i) {
      const std::string shot = shots + "/f" + std::to_string(i);
      DriveFrame frame{testsupport::ReadFrameBmpFile(shot + ".bmp"), "frame " + std::to_string(i)};
      std::string text;
      if (platform::ReadWholeFile(platform::Utf8ToUtf16(shot + ".txt"), text)) {
        frame.notes += ": " + text;
      }
      frames.push_back(std::move(frame));
    }
    return frames;
  }

  // A drive east along Castle Avenue, the route's own straight street, from its west end to the
  // finish at its east end, at speedKmh in the view given by tilted and models; the map's stored
  // view lies viewNorthDeg north of the car's start. Frames: the first after "await following",
  // then one at each of the next `fixes` fixes; with everyFrame, every frame presented up to those
  // instead.
  std::vector<DriveFrame> FollowedFromTheStart(const std::string& name, bool tilted, bool models,
                                               double speedKmh, double viewNorthDeg, int fixes,
                                               bool everyFrame) {
    const fs::path base = fs::path(m_dir.NativePath()) / name;
    fs::create_directories(base);
    const std::string points = (base / "avenue.txt").string();
    {
      std::ofstream out(points);
      out << kAvenueLatitude << ' ' << kStreetWest << '\n'
          << kAvenueLatitude << ' ' << kStreetEast << '\n';
    }
    const std::string profile = (base / "Settings.reg").string();
    {
      platform::SettingsStore store(platform::Utf8ToUtf16(profile));
      store.SetInt("ShowStartMenu", 0);
      store.SetInt("Screen", tilted ? 1 : 0);
      store.SetInt("DefState3D", 2);
      store.SetInt("State3D", models ? 2 : 0);
      store.SetInt("StartLat",
                   shell::AngleToStored((kAvenueLatitude + viewNorthDeg) * kRadiansPerDegree));
      store.SetInt("StartLon", shell::AngleToStored(kStreetWest * kRadiansPerDegree));
      store.SetInt("StartScale", 5000);
      store.SetInt("FinishLat", shell::AngleToStored(kAvenueLatitude * kRadiansPerDegree));
      store.SetInt("FinishLon", shell::AngleToStored(kStreetEast * kRadiansPerDegree));
      EXPECT_TRUE(store.Flush());
    }
    const std::string script = (base / "script").string();
    {
      // A fix a second moves the car over 3 m at 12 km/h: "await moved 2" waits for the next one.
      std::ofstream out(script);
      out << "await idle 60000\ntap " << kWidth / 2 << ' ' << kHeight - 55
          << "\nawait gps-fix 120000\nawait following 120000\nframe f0\n";
      for (int i = 1; i <= fixes; ++i) out << "await moved 2 120000\nframe f" << i << '\n';
      out << "close\n";
    }
    testsupport::NmeaFeedProcess feed(
        NMEA_FEED_PROGRAM, "--generate " + points + " --speed-kmh " + std::to_string(speedKmh));
    EXPECT_FALSE(feed.Path().empty());
    const std::string shots = (base / "frames").string();
    const int status = RunOrtnav(feed.Path(), base, profile, script, shots, "democity.dcm");
    feed.Stop();
    EXPECT_EQ(status, 0) << name;
    std::string said;
    platform::ReadWholeFile(platform::Utf8ToUtf16((base / "out.txt").string()), said);
    std::vector<DriveFrame> frames;
    for (int presented = 0; everyFrame; ++presented) {
      char number[16];
      std::snprintf(number, sizeof number, "%04d", presented);
      const fs::path shot = fs::path(shots) / (std::string(number) + ".bmp");
      if (!fs::exists(shot)) break;
      frames.push_back({testsupport::ReadFrameBmpFile(shot.string()),
                        "presented frame " + std::string(number) + "\nout.txt:\n" + said});
    }
    for (int i = 0; i <= fixes && !everyFrame; ++i) {
      const std::string shot = shots + "/f" + std::to_string(i);
      DriveFrame frame{testsupport::ReadFrameBmpFile(shot + ".bmp"), "frame " + std::to_string(i)};
      std::string text;
      if (platform::ReadWholeFile(platform::Utf8ToUtf16(shot + ".txt"), text)) {
        frame.notes += ": " + text;
      }
      frame.notes += "out.txt:\n" + said;
      frames.push_back(std::move(frame));
    }
    return frames;
  }

  // Castle Avenue east to the finish at its end at 40 km/h, the feed twice as fast: where the
  // car was from the finish when the frame drawn as the arrival was told was taken, and what the
  // program said.
  struct Arrival {
    int status = -1;
    double toFinishM = -1.0;
    std::string said;
  };
  Arrival DriveToTheFinish() {
    const fs::path base = fs::path(m_dir.NativePath()) / "arrival";
    fs::create_directories(base);
    const std::string points = (base / "avenue.txt").string();
    {
      std::ofstream out(points);
      out << kAvenueLatitude << ' ' << kStreetWest << '\n'
          << kAvenueLatitude << ' ' << kStreetEast << '\n';
    }
    const std::string profile = (base / "Settings.reg").string();
    {
      platform::SettingsStore store(platform::Utf8ToUtf16(profile));
      store.SetInt("ShowStartMenu", 0);
      store.SetInt("StartLat", shell::AngleToStored(kAvenueLatitude * kRadiansPerDegree));
      store.SetInt("StartLon", shell::AngleToStored(kStreetWest * kRadiansPerDegree));
      store.SetInt("StartScale", 5000);
      store.SetInt("FinishLat", shell::AngleToStored(kAvenueLatitude * kRadiansPerDegree));
      store.SetInt("FinishLon", shell::AngleToStored(kStreetEast * kRadiansPerDegree));
      EXPECT_TRUE(store.Flush());
    }
    const std::string script = (base / "script").string();
    {
      std::ofstream out(script);
      out << "await idle 60000\ntap " << kWidth / 2 << ' ' << kHeight - 55
          << "\nawait gps-fix 120000\nawait route 120000\nawait arrival 120000\nframe arrival\n"
             "close\n";
    }
    testsupport::NmeaFeedProcess feed(NMEA_FEED_PROGRAM,
                                      "--generate " + points + " --speed-kmh 40 --speed 2");
    EXPECT_FALSE(feed.Path().empty());
    const std::string shots = (base / "frames").string();
    Arrival arrival;
    arrival.status = RunOrtnav(feed.Path(), base, profile, script, shots, "democity.dcm");
    feed.Stop();
    platform::ReadWholeFile(platform::Utf8ToUtf16((base / "out.txt").string()), arrival.said);
    std::string text;
    if (platform::ReadWholeFile(platform::Utf8ToUtf16(shots + "/arrival.txt"), text)) {
      arrival.said += "arrival.txt:\n" + text;
      std::istringstream in(text);
      std::string word;
      double latitude = 0.0;
      double longitude = 0.0;
      if (in >> word >> latitude >> longitude && word == "gps") {
        arrival.toFinishM =
            FlatDistanceM({latitude * kRadiansPerDegree, longitude * kRadiansPerDegree},
                          {kAvenueLatitude * kRadiansPerDegree, kStreetEast * kRadiansPerDegree});
      }
    }
    return arrival;
  }

  // A drive along the avenue at speedKmh in each view, flat first: the car arrow points along
  // the route's ribbon ahead of it, and the tilted views draw the route at least half as broad as
  // the flat one (it narrows with depth).
  void EveryViewAlongTheAvenue(double speedKmh) {
    struct View {
      const char* name;
      bool tilted;
      bool models;
    } views[] = {{"flat", false, false}, {"tilted", true, false}, {"models", true, true}};
    double flatWidth = 0.0;
    for (const View& view : views) {
      SCOPED_TRACE(view.name);
      const DriveFrame drive = Drive(view.name, view.tilted, view.models, speedKmh);
      SCOPED_TRACE(drive.notes);
      const testsupport::FramePixels& frame = drive.pixels;
      ASSERT_EQ(frame.width, kWidth);
      ASSERT_EQ(frame.height, kHeight);
      const ArrowOnScreen arrow = FindArrow(frame);
      ASSERT_TRUE(arrow.found);
      const RibbonAhead ribbon = FindRibbon(frame, arrow);
      ASSERT_GE(ribbon.rows, 10) << "arrow at " << arrow.x << ", " << arrow.y << " heading "
                                 << arrow.headingDeg;
      EXPECT_LT(AngleBetweenDeg(arrow.headingDeg, ribbon.headingDeg), kRoadHeadingToleranceDeg)
          << "arrow " << arrow.headingDeg << " road " << ribbon.headingDeg;
      if (!view.tilted) {
        flatWidth = ribbon.medianWidth;
      } else {
        EXPECT_GE(ribbon.medianWidth, flatWidth * 0.5) << "flat " << flatWidth;
      }
    }
  }

  testsupport::TempFolder m_dir;
  std::string m_folder;
  std::string m_drive;
};

TEST_F(TiltedDrive, TheCarPointsAlongItsRoadAndTheRouteStaysBroadInEveryView) {
  EveryViewAlongTheAvenue(20.0);
}

// Faster, auto-zoom shows more of the street ahead: the same holds there.
TEST_F(TiltedDrive, AtTheZoomOfAFasterDriveTheCarStillPointsAlongItsRoad) {
  EveryViewAlongTheAvenue(40.0);
}

// The frame a script takes once the map follows shows the followed view, flat, tilted and among
// the models: the car brought from outside the stored view to the following place, pointing
// along the route ahead, and so at every fix after it. A car that creeps (its course not yet
// trusted) points along the route planned at its first fix in every frame that shows it, before and
// after the map follows: the map stays north-up, the street runs across it. The feed runs in real
// time, so the drive is slow enough (the street lasts over two minutes) that a sanitizer build on a
// busy machine still takes its frames well before the finish.
TEST_F(TiltedDrive, FromTheFirstFollowedFrameTheCarSitsOnItsRoutePointingAlongIt) {
  struct Case {
    const char* name;
    bool tilted;
    bool models;
    double speedKmh;
    int fixes;
    bool creeping;  // slower than the cursor turns with the course
  } cases[] = {{"driving-flat", false, false, 12.0, 3, false},
               {"driving-tilted", true, false, 12.0, 3, false},
               {"driving-models", true, true, 12.0, 3, false},
               {"creeping-flat", false, false, 1.5, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Driving, the stored view is 400 m north, where the car is not; creeping, just north of it,
    // so that the car shows low in the middle from the first fix on.
    const std::vector<DriveFrame> frames = FollowedFromTheStart(
        c.name, c.tilted, c.models, c.speedKmh, c.creeping ? 0.0008 : 0.0036, c.fixes, c.creeping);
    int carFrames = 0;
    for (const DriveFrame& drive : frames) {
      SCOPED_TRACE(drive.notes);
      const testsupport::FramePixels& frame = drive.pixels;
      ASSERT_EQ(frame.width, kWidth);
      ASSERT_EQ(frame.height, kHeight);
      const ArrowOnScreen arrow = FindArrow(frame);
      if (c.creeping) {
        // The frames before the first fix show no car (the red found is the scale bar's).
        if (!arrow.found || std::abs(arrow.x - kWidth / 2) > kWidth / 8) continue;
        ++carFrames;
        // East, across the unturned map.
        EXPECT_LT(AngleBetweenDeg(arrow.headingDeg, 90.0), kRoadHeadingToleranceDeg)
            << "arrow " << arrow.headingDeg;
        continue;
      }
      ASSERT_TRUE(arrow.found);
      EXPECT_NEAR(arrow.x, kWidth / 2, kWidth / 8);
      const RibbonAhead ribbon = FindRibbon(frame, arrow);
      ASSERT_GE(ribbon.rows, 10) << "arrow at " << arrow.x << ", " << arrow.y;
      EXPECT_LT(AngleBetweenDeg(arrow.headingDeg, ribbon.headingDeg), kRoadHeadingToleranceDeg)
          << "arrow " << arrow.headingDeg << " road " << ribbon.headingDeg;
    }
    if (c.creeping) {
      EXPECT_GE(carFrames, 1);
    }
  }
}

// Arrival is told when the car reaches the finish, not with the final prompt a block before it,
// and once: the frame drawn when it was told has the car within the arrival radius of the route's
// end, give or take the fix or two a busy machine lets it drive on (11 m each).
TEST_F(TiltedDrive, ArrivalIsToldOnceTheCarReachesTheFinish) {
  const Arrival arrival = DriveToTheFinish();
  SCOPED_TRACE(arrival.said);
  ASSERT_EQ(arrival.status, 0);
  ASSERT_GE(arrival.toFinishM, 0.0);
  EXPECT_LE(arrival.toFinishM, kArrivalRadiusM + 22.0);
  size_t told = 0;
  for (size_t at = arrival.said.find("You have arrived."); at != std::string::npos;
       at = arrival.said.find("You have arrived.", at + 1)) {
    ++told;
  }
  EXPECT_EQ(told, 1u);
}

TEST_F(TiltedDrive, AmongMonacosModelsTheCarAndTheRouteStayInSightFromTheFirstFrame) {
  // Up the Avenue des Spelugues from the Casino's square, tall blocks on both sides.
  const jGeoPoint ends[2] = {{43.73952 * kRadiansPerDegree, 7.42716 * kRadiansPerDegree},
                             {43.74130 * kRadiansPerDegree, 7.42890 * kRadiansPerDegree}};
  constexpr int kFixes = 8;
  const std::vector<DriveFrame> frames = MonacoModelsDrive("monaco-models", ends, kFixes);
  if (frames.empty()) GTEST_SKIP() << "the build imported no Monaco";
  for (const DriveFrame& drive : frames) {
    SCOPED_TRACE(drive.notes);
    const testsupport::FramePixels& frame = drive.pixels;
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    const ArrowOnScreen arrow = FindArrow(frame);
    ASSERT_TRUE(arrow.found);
    // The route runs on from the car through the rows ahead, over the models beside it.
    const RibbonAhead ribbon = FindRibbon(frame, arrow);
    EXPECT_GE(ribbon.rows, 27) << "arrow at " << arrow.x << ", " << arrow.y;
    EXPECT_LT(AngleBetweenDeg(arrow.headingDeg, ribbon.headingDeg), kRoadHeadingToleranceDeg)
        << "arrow " << arrow.headingDeg << " road " << ribbon.headingDeg;
  }
}

// Round the hairpin of the Avenue des Spelugues above the Portier roundabout at 40 km/h, the
// models view close enough that a metre is several pixels: in every frame the car sits on the
// route's ribbon. The position 1.5 s ahead of a fix cuts across the bend, nearer the path in
// the loop or the hairpin's other arm than the road driven; the car must not be put there.
TEST_F(TiltedDrive, RoundMonacosHairpinTheCarSitsOnTheRoutesRibbon) {
  // From the Casino's square (the fixes fall where the demo drive's do) round the hairpin and
  // the Portier roundabout; the frames end some 100 m before the finish.
  const jGeoPoint ends[2] = {{43.73952 * kRadiansPerDegree, 7.42716 * kRadiansPerDegree},
                             {43.74066 * kRadiansPerDegree, 7.43035 * kRadiansPerDegree}};
  constexpr int kFixes = 42;
  // A fix every quarter second, as the demo drive takes them, on the smallest screen, where the
  // route's ribbon is broad beside the car.
  constexpr int32_t kSmallWidth = 240;
  constexpr int32_t kSmallHeight = 320;
  const std::vector<DriveFrame> frames = MonacoModelsDrive(
      "monaco-hairpin", ends, kFixes, {40.0, 4, kSmallWidth, kSmallHeight, true, 30000});
  if (frames.empty()) GTEST_SKIP() << "the build imported no Monaco";
  int carFrames = 0;
  for (const DriveFrame& drive : frames) {
    SCOPED_TRACE(drive.notes);
    const testsupport::FramePixels& frame = drive.pixels;
    // A frame a slow build did not take, or one after the car arrived, when the route is gone.
    if (frame.width == 0 || drive.notes.find("arrived 0") == std::string::npos) continue;
    ASSERT_EQ(frame.width, kSmallWidth);
    ASSERT_EQ(frame.height, kSmallHeight);
    const ArrowOnScreen arrow = FindArrow(frame);
    if (!arrow.found) continue;
    ++carFrames;
    // On its ribbon the route fills a quarter of the disc or more; beside it, none.
    EXPECT_GT(RouteShareAroundArrow(frame, arrow), 0.1)
        << "arrow at " << arrow.x << ", " << arrow.y;
  }
  EXPECT_GE(carFrames, 10);
}

}  // namespace
