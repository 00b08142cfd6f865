// nmea-feed: a GPS receiver for the navigator to read.
//
//   nmea-feed [OUTPUT] [--speed N] FILE
//       plays a recorded NMEA log, skipping '#' lines, paced by the sentences' own times
//       N times faster (default 1; 0 sends everything at once).
//   nmea-feed --generate POINTSFILE --speed-kmh V [--start YYYY-MM-DDThh:mm:ss] [OUTPUT] [--speed N]
//       drives along the points at V km/h and sends a "GGA" and an "RMC" a second (of the
//       feed's clock; the start time defaults to now, UTC).
//   nmea-feed --generate ROUTE.way --folder DIR --map NAME [--map NAME ...] --speed-kmh V ...
//       the same along the route planned (as the route tool plans it) from the route file's
//       start through its intermediate points to its finish on the maps of the program folder.
//
// OUTPUT: by default a new pseudo-terminal, whose path is printed as the first line of standard
// output; the navigator reads it as a serial port (ORTNAV_SERIAL_PORTS="1=PATH"). The feed's
// clock starts when a reader has taken the first sentence (--no-wait: at once), and at the end
// the feed waits up to --linger MS (default 10000) for the reader to take the rest before it
// closes, which the reader sees as the port going away.
// --device PATH writes to a device instead (--baud RATE sets a terminal's speed); --device -
// writes to standard output.
//
// Exit status: 0 done (also for --help), 1 the input cannot be read or is malformed, 2 usage,
// 3 the output cannot be opened or broke.
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/common/ArgReader.h"
#include "tools/nmea-feed/FeedOutput.h"
#include "tools/nmea-feed/NmeaLogReader.h"
#include "tools/nmea-feed/NmeaTrackGenerator.h"
#include "tools/route/RouteTool.h"

namespace {

constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutput = 3;
constexpr uint32_t kDefaultLingerMs = 10000;
// Behind schedule by more than this (a slow reader held the writes up), the schedule restarts
// from now instead of sending the backlog in a burst.
constexpr auto kMaxLateness = std::chrono::seconds(1);
constexpr double kMaxSpeedUp = 1e6;
// A points file is a short list; a bigger one is a mistake.
constexpr size_t kMaxPointsFileBytes = 16 * 1024 * 1024;

struct Options {
  std::string logFile;
  std::string pointsFile;
  std::string folder;             // for a route file: the program folder and its maps
  std::vector<std::string> maps;
  double speedKmh = 0.0;
  bool haveSpeedKmh = false;
  std::string start;
  std::string device;
  uint32_t baudRate = 0;
  double speedUp = 1.0;
  bool waitForReader = true;
  uint32_t lingerMs = kDefaultLingerMs;
  bool help = false;
};

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: nmea-feed [--device PATH|-] [--baud RATE] [--speed N] [--no-wait] "
               "[--linger MS] FILE\n"
               "       nmea-feed --generate POINTSFILE --speed-kmh V "
               "[--start YYYY-MM-DDThh:mm:ss] [same output options]\n"
               "       nmea-feed --generate ROUTE.way --folder DIR --map NAME [--map NAME ...] "
               "--speed-kmh V [same options]\n");
}

bool ParseDouble(const char* text, double* value) {
  const char* end = text + std::strlen(text);
  const auto [last, ec] = std::from_chars(text, end, *value);
  return ec == std::errc() && last == end;
}

bool ParseUnsigned(const char* text, uint32_t* value) {
  const char* end = text + std::strlen(text);
  const auto [last, ec] = std::from_chars(text, end, *value);
  return ec == std::errc() && last == end;
}

bool IsRouteFile(const std::string& path) {
  constexpr std::string_view kExtension = ".way";
  if (path.size() < kExtension.size()) return false;
  for (size_t i = 0; i < kExtension.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(path[path.size() - kExtension.size() + i])) !=
        kExtension[i]) {
      return false;
    }
  }
  return true;
}

// The route's line from a route file, planned on the options' maps; false after saying why.
bool PlannedTrack(const Options& o, std::vector<TrackPoint>& points) {
  routetool::RouteOptions route;
  route.folder = o.folder;
  route.map = o.maps.front();
  route.otherMaps.assign(o.maps.begin() + 1, o.maps.end());
  route.wayFile = o.pointsFile;
  routetool::RouteResult result;
  std::string error;
  if (!routetool::FindRoute(route, result, error)) {
    std::fprintf(stderr, "nmea-feed: %s: %s\n", o.pointsFile.c_str(), error.c_str());
    return false;
  }
  for (const jGeoPoint& p : result.lineDeg) points.push_back({p.latitude, p.longitude});
  if (points.empty()) {
    std::fprintf(stderr, "nmea-feed: %s: the route has no line\n", o.pointsFile.c_str());
    return false;
  }
  return true;
}

// False after printing what is wrong.
bool ParseOptions(int argc, char** argv, Options& o) {
  std::vector<std::string> files;
  toolcommon::ArgReader args(argc, argv);
  while (args.Next()) {
    const std::string& arg = args.Option();
    std::string text;
    // Takes the option's value into text; false after saying that it is missing.
    auto value = [&]() {
      if (args.Value(text)) return true;
      std::fprintf(stderr, "nmea-feed: %s\n", args.Error().c_str());
      return false;
    };
    if (args.IsHelp()) {
      o.help = true;
      return true;
    }
    const bool takesValue = arg == "--device" || arg == "--baud" || arg == "--speed" ||
                            arg == "--generate" || arg == "--folder" || arg == "--map" ||
                            arg == "--speed-kmh" || arg == "--start" || arg == "--linger";
    if (takesValue && !value()) return false;
    if (arg == "--device") {
      o.device = text;
    } else if (arg == "--baud") {
      if (!ParseUnsigned(text.c_str(), &o.baudRate) || o.baudRate == 0) {
        std::fprintf(stderr, "nmea-feed: --baud wants a rate in bits per second\n");
        return false;
      }
    } else if (arg == "--speed") {
      if (!ParseDouble(text.c_str(), &o.speedUp) || !(o.speedUp >= 0.0) ||
          o.speedUp > kMaxSpeedUp) {
        std::fprintf(stderr, "nmea-feed: --speed wants a factor from 0 (no pacing) up\n");
        return false;
      }
    } else if (arg == "--generate") {
      o.pointsFile = text;
    } else if (arg == "--folder") {
      o.folder = text;
    } else if (arg == "--map") {
      o.maps.push_back(text);
    } else if (arg == "--speed-kmh") {
      o.haveSpeedKmh = true;
      if (!ParseDouble(text.c_str(), &o.speedKmh) || !(o.speedKmh >= kMinTrackSpeedKmh) ||
          o.speedKmh > kMaxTrackSpeedKmh) {
        std::fprintf(stderr, "nmea-feed: --speed-kmh wants %g to %g\n", kMinTrackSpeedKmh,
                     kMaxTrackSpeedKmh);
        return false;
      }
    } else if (arg == "--start") {
      o.start = text;
    } else if (arg == "--linger") {
      if (!ParseUnsigned(text.c_str(), &o.lingerMs)) {
        std::fprintf(stderr, "nmea-feed: --linger wants milliseconds\n");
        return false;
      }
    } else if (arg == "--no-wait") {
      o.waitForReader = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "nmea-feed: unknown option %s\n", arg.c_str());
      return false;
    } else {
      files.emplace_back(arg);
    }
  }
  const bool generate = !o.pointsFile.empty();
  if (generate ? (!files.empty() || !o.haveSpeedKmh) : (files.size() != 1 || o.haveSpeedKmh)) {
    return false;
  }
  if (!generate) o.logFile = files[0];
  if (IsRouteFile(o.pointsFile) != (!o.folder.empty() && !o.maps.empty())) {
    std::fprintf(stderr, "nmea-feed: a route file (.way) and only it needs --folder and --map\n");
    return false;
  }
  return true;
}

// "YYYY-MM-DDThh:mm:ss" (or a space for the T) as seconds since 1970 UTC.
bool ParseStart(const std::string& text, int64_t* utcS) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char separator = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &separator, &h, &mi, &s,
                  &used) != 7 ||
      static_cast<size_t>(used) != text.size() || (separator != 'T' && separator != ' ')) {
    return false;
  }
  using namespace std::chrono;
  const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  if (!date.ok() || y < 1970 || h > 23 || mi > 59 || s > 59) return false;
  *utcS = sys_days(date).time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
  return true;
}

bool ReadSmallFile(const std::string& path, std::string* contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  char buffer[64 * 1024];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.write(buffer, file.gcount());
    if (static_cast<size_t>(text.tellp()) > kMaxPointsFileBytes) return false;
  }
  *contents = text.str();
  return !file.bad();
}

// Sends every item on its schedule; the number of items sent, -1 when the output broke.
long Play(const std::function<bool(NmeaFeedItem&)>& next, FeedOutput& output, const Options& o,
          bool pseudoTerminal) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point base = Clock::now();
  double baseDueS = 0.0;
  long sent = 0;
  NmeaFeedItem item;
  while (next(item)) {
    if (sent == 0) baseDueS = item.dueS;
    if (o.speedUp > 0.0) {
      const auto target =
          base + std::chrono::duration_cast<Clock::duration>(
                     std::chrono::duration<double>((item.dueS - baseDueS) / o.speedUp));
      const auto now = Clock::now();
      if (target > now) {
        std::this_thread::sleep_until(target);
      } else if (now - target > kMaxLateness) {
        base = now;
        baseDueS = item.dueS;
      }
    }
    if (!output.Send(item.bytes)) return -1;
    ++sent;
    if (sent == 1 && pseudoTerminal && o.waitForReader) {
      output.WaitUntilTaken(kWaitWithoutEnd);
      base = Clock::now();
      baseDueS = item.dueS;
    }
  }
  return sent;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage(stderr);
    return kExitUsage;
  }
  if (o.help) {
    Usage(stdout);
    return 0;
  }

  // The input first: a bad file should not leave a pseudo-terminal printed for nothing.
  std::ifstream log;
  std::unique_ptr<NmeaLogReader> reader;
  std::unique_ptr<NmeaTrackGenerator> generator;
  if (o.pointsFile.empty()) {
    log.open(o.logFile, std::ios::binary);
    if (!log) {
      std::fprintf(stderr, "nmea-feed: cannot open %s\n", o.logFile.c_str());
      return kExitInput;
    }
    reader = std::make_unique<NmeaLogReader>(log);
  } else {
    std::vector<TrackPoint> points;
    if (IsRouteFile(o.pointsFile)) {
      if (!PlannedTrack(o, points)) return kExitInput;
    } else {
      std::string text;
      if (!ReadSmallFile(o.pointsFile, &text)) {
        std::fprintf(stderr, "nmea-feed: cannot read %s\n", o.pointsFile.c_str());
        return kExitInput;
      }
      std::string error;
      if (!ParseTrackPoints(text, &points, &error)) {
        std::fprintf(stderr, "nmea-feed: %s: %s\n", o.pointsFile.c_str(), error.c_str());
        return kExitInput;
      }
    }
    int64_t startUtcS = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    if (!o.start.empty() && !ParseStart(o.start, &startUtcS)) {
      std::fprintf(stderr, "nmea-feed: --start wants YYYY-MM-DDThh:mm:ss (UTC)\n");
      return kExitUsage;
    }
    generator = std::make_unique<NmeaTrackGenerator>(std::move(points), o.speedKmh, startUtcS);
  }

  std::unique_ptr<FeedOutput> output;
  std::string message;
  const bool pseudoTerminal = o.device.empty();
  if (pseudoTerminal) {
    output = FeedOutput::OpenPseudoTerminal(&message);
  } else if (o.device == "-") {
    output = FeedOutput::StandardOutput();
  } else {
    output = FeedOutput::OpenDevice(o.device, o.baudRate, &message);
  }
  if (!output) {
    std::fprintf(stderr, "nmea-feed: %s\n", message.c_str());
    return kExitOutput;
  }
  if (pseudoTerminal) {
    std::printf("%s\n", output->Where().c_str());
    std::fflush(stdout);
  }

  std::function<bool(NmeaFeedItem&)> next;
  if (reader) {
    next = [&reader](NmeaFeedItem& item) { return reader->Next(item); };
  } else {
    next = [&generator](NmeaFeedItem& item) { return generator->Next(item); };
  }
  const long sent = Play(next, *output, o, pseudoTerminal);
  if (sent < 0) {
    std::fprintf(stderr, "nmea-feed: writing to %s failed\n", output->Where().c_str());
    return kExitOutput;
  }
  if (!output->WaitUntilTaken(o.lingerMs)) {
    std::fprintf(stderr, "nmea-feed: the reader left bytes untaken on %s\n",
                 output->Where().c_str());
  }
  if (reader && reader->SkippedLongLines() > 0) {
    std::fprintf(stderr, "nmea-feed: skipped %zu over-long lines\n", reader->SkippedLongLines());
  }
  if (pseudoTerminal || o.device != "-") {
    std::fprintf(stderr, "nmea-feed: %ld %s sent to %s\n", sent, reader ? "lines" : "fixes",
                 output->Where().c_str());
  }
  return 0;
}
