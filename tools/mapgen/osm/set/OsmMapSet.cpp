#include "tools/mapgen/osm/set/OsmMapSet.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "engine/core/geometry/jTrig.h"
#include "engine/route/jRouteHierarchy.h"
#include "platform/FreedMemory.h"
#include "platform/Text.h"
#include "tools/mapgen/osm/set/OsmDensity.h"
#include "tools/mapgen/osm/set/OsmExtract.h"
#include "tools/mapgen/osm/set/OsmRegionPlan.h"
#include "tools/mapgen/osm/set/OsmRenumber.h"

namespace osmimport {

namespace {

namespace fs = std::filesystem;

// What a region's import takes at most, a node of the region counted with its share of ways.
constexpr int64_t kBytesPerRegionNode = 120;
constexpr int64_t kSetMemoryBytes = int64_t{2} << 30;
// A region this small a side is not cut again: whatever it sheds is what a map cannot hold.
constexpr double kMinSplitSideM = 1000.0;
// The zlib level of the set's maps. At the best level deflate took a tenth of a region's import
// and a quarter of the overview's; this one is two to four times faster on the maps' charts, for
// archives at most half a percent larger.
constexpr int kSetDeflateLevel = 5;

// Neighbouring regions' coverages overlap by this much. Each ring is stored in its own region's
// chart units and read back rounded to tenths of an arc-second, and a point on a ring's edge is
// not inside it: regions that only touched would leave a seam in no region, and a car driving
// along it would fall back to the overview. Within the overlap the map in use is kept.
constexpr double kCoverageOverlapM = 25.0;

OsmBox CoverageOf(const OsmBox& box) {
  const double lat = kCoverageOverlapM / kEarthMetresPerDegree;
  const double middle = (box.south + box.north) / 2.0 * kRadiansPerDegree;
  const double lon = lat / std::max(0.01, std::cos(middle));
  return OsmBox{std::max(-85.0, box.south - lat), std::max(-180.0, box.west - lon),
                std::min(85.0, box.north + lat), std::min(180.0, box.east + lon)};
}

bool SetFail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

struct OutName {
  std::string folder;  // "." when the path names none
  std::string name;    // without the suffix
  std::string suffix;  // ".dcm" or ".dcm.zip"
};

OutName SplitOutPath(const std::string& path) {
  OutName out;
  const size_t slash = path.find_last_of('/');
  out.folder = slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const char* suffix : {".dcm.zip", ".dcm"}) {
    const std::string s = suffix;
    if (file.size() > s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0) {
      out.suffix = s;
      file.resize(file.size() - s.size());
      break;
    }
  }
  out.name = file;
  return out;
}

// An import left something out for want of room: the region is cut smaller.
bool ShedForSize(const OsmImportSummary& summary) {
  for (const std::string& line : summary.skipped) {
    if (line.find("to fit the routing chart") != std::string::npos ||
        line.find("beyond the import's point budget") != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool RoutingChartTooSmall(const std::string& error) {
  return error.find("the routing chart cannot be written") != std::string::npos;
}

// A write that found the disk full, or the size a file may have reached: what the set's scratch
// files take while it is made is most of what it needs.
bool DiskFull(const std::string& error) {
  for (const int code : {ENOSPC, EDQUOT, EFBIG}) {
    if (error.find(std::strerror(code)) != std::string::npos) return true;
  }
  return false;
}

std::string DiskFullAdvice(const std::string& input, const std::string& outPath,
                           const std::string& error) {
  return "out of disk space importing " + input + " (" + error + "): free space in " +
         SplitOutPath(outPath).folder +
         " or write the maps to a larger disk; the scratch files were removed";
}

std::string BoxText(const OsmBox& box) {
  char text[96];
  std::snprintf(text, sizeof text, "%.5f,%.5f,%.5f,%.5f", box.west, box.south, box.east, box.north);
  return text;
}

// The folder the regions are cut and imported into, beside the output so the maps are renamed,
// not copied, into place; removed with everything in it however the import ends.
class ScratchFolder {
 public:
  bool Make(const OutName& out, std::string* error) {
    std::string pattern = out.folder + "/." + out.name + ".set-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      return SetFail(error,
                     "cannot make a scratch folder in " + out.folder + ": " + std::strerror(errno));
    }
    m_path = pattern;
    return true;
  }
  ~ScratchFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

struct Piece {
  std::string key;  // quadtree order: the plan's leaf, then a digit a split
  OsmBox box;
  std::string cut;  // the region's data, in the scratch folder
  std::string map;  // the region's map, in the scratch folder
  bool imported = false;
  std::string error;
  OsmImportSummary summary;
};

// Imports the pieces jobs at a time; each keeps its own outcome.
void ImportPieces(const std::vector<Piece*>& pieces, const OsmSetOptions& options,
                  const std::string& scratch, int jobs) {
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t i = next++; i < pieces.size(); i = next++) {
      Piece& piece = *pieces[i];
      OsmImportOptions import = options.import;
      import.input = piece.cut;
      import.coverage = CoverageOf(piece.box);
      import.titleFile = options.import.input;
      // Further out the map pass draws the overview in the regions' place.
      import.maxScale = kOsmRegionMaxScale;
      import.scratchFolder = scratch;
      import.deflateLevel = kSetDeflateLevel;
      try {
        piece.imported =
            ImportOsm(import, platform::Utf8ToUtf16(piece.map), &piece.summary, &piece.error);
      } catch (const std::bad_alloc&) {
        piece.imported = false;
        piece.error = "out of memory";
      } catch (const std::exception& e) {
        // Anything else thrown must not end the process past the scratch folder's removal.
        piece.imported = false;
        piece.error = e.what();
      }
    }
  };
  const size_t threads = std::min(pieces.size(), static_cast<size_t>(std::max(1, jobs)));
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads: those started, and this one, share the work
    }
  }
  work();
  for (std::thread& worker : workers) worker.join();
}

std::string OutOfMemoryAdvice(const OsmSetOptions& options, int64_t regionNodes, int jobs) {
  return "out of memory importing " + options.import.input +
         ": try a smaller --region-nodes (now " + std::to_string(regionNodes) + ")" +
         (jobs > 1 ? " or fewer --jobs (now " + std::to_string(jobs) + ")" : std::string());
}

// The overview of the whole extract, read from its renumbered copy: that is not compressed, so
// the overview's two passes skip inflating the file again. Its name still titles the map.
bool ImportOverview(const OsmImportOptions& base, const std::string& renumbered,
                    const std::string& path, const std::string& scratch, OsmImportSummary* summary,
                    std::string* error) {
  OsmImportOptions options = base;
  options.input = renumbered;
  options.titleFile = base.input;
  options.overview = true;
  options.deflateLevel = kSetDeflateLevel;
  options.coverage = OsmBox{};
  options.scratchFolder = scratch;
  return ImportOsm(options, platform::Utf8ToUtf16(path), summary, error);
}

// Region files of the folder's set by that name: "name-" digits suffix.
std::vector<std::string> RegionFilesOf(const OutName& out) {
  std::vector<std::string> found;
  std::error_code code;
  for (fs::directory_iterator it(out.folder, code), end; !code && it != end; it.increment(code)) {
    const std::string file = it->path().filename().string();
    const std::string head = out.name + "-";
    if (file.size() <= head.size() + out.suffix.size() || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - out.suffix.size(), out.suffix.size(), out.suffix) != 0) {
      continue;
    }
    const std::string digits =
        file.substr(head.size(), file.size() - head.size() - out.suffix.size());
    if (digits.size() < 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    found.push_back(out.folder + "/" + file);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The route hierarchy file beside a map, UTF-8; empty where the name has no room for one.
std::string HierarchyFileOf(const std::string& mapPath) {
  return platform::Utf16ToUtf8(HierarchyPath(platform::Utf8ToUtf16(mapPath)));
}

// Removes the region files the new set does not have, with their route hierarchy files; keep
// holds file names, without the folder.
void RemoveStale(const OutName& out, const std::set<std::string>& keep,
                 std::vector<std::string>* removed) {
  for (const std::string& file : RegionFilesOf(out)) {
    if (keep.count(fs::path(file).filename().string()) != 0) continue;
    std::error_code code;
    if (fs::remove(file, code)) removed->push_back(file);
    const std::string hierarchy = HierarchyFileOf(file);
    if (!hierarchy.empty()) fs::remove(hierarchy, code);
  }
}

// Puts a scratch map in place, with the route hierarchy file its import wrote beside it (a large
// graph's) put beside it in turn.
bool PlaceMap(const std::string& scratchMap, const std::string& path, std::string* error) {
  std::error_code code;
  fs::rename(scratchMap, path, code);
  if (code) return SetFail(error, "cannot put " + path + " in place: " + code.message());
  const std::string from = HierarchyFileOf(scratchMap);
  const std::string to = HierarchyFileOf(path);
  if (from.empty() || to.empty() || !fs::exists(from, code)) return true;
  fs::rename(from, to, code);
  if (code) return SetFail(error, "cannot put " + to + " in place: " + code.message());
  return true;
}

// A compressed .pbf of at least this many bytes a node of the region budget is taken to make a
// set (the tilings and real extracts without metadata take 8 to 12 a node): its nodes are then
// counted in the pass that renumbers it for the cut, not in a pass of their own. A guess either
// way costs only time: a set found by the count alone is renumbered after it, and the copy of a
// file that turns out to be one map is dropped.
constexpr int64_t kSetPbfBytesPerNode = 8;

bool LikelySet(const std::string& input, int64_t regionNodes) {
  if (input.size() < 8 || input.compare(input.size() - 4, 4, ".pbf") != 0) return false;
  std::error_code code;
  const uintmax_t bytes = fs::file_size(input, code);
  return !code && bytes / kSetPbfBytesPerNode >= static_cast<uintmax_t>(regionNodes);
}

bool ImportSet(const OsmSetOptions& options, const std::string& outPath, OsmSetSummary* summary,
               std::string* error) {
  const int64_t regionNodes = options.regionNodes > 0 ? options.regionNodes : kDefaultRegionNodes;
  const OutName out = SplitOutPath(outPath);
  ScratchFolder scratch;
  std::string renumbered;
  OsmDensity density;
  if (LikelySet(options.import.input, regionNodes)) {
    if (!scratch.Make(out, error)) return false;
    renumbered = scratch.Path() + "/renumbered.osm.pbf";
    if (!StartOsmDensity(options.import.input, &density, error) ||
        !RenumberOsm(options.import.input, renumbered, &density, error)) {
      return false;
    }
  } else if (!CountOsmNodes(options.import.input, &density, error)) {
    return false;
  }
  summary->nodes = density.nodes;
  const std::vector<OsmRegion> plan = PlanOsmRegions(density, regionNodes);
  density.counts = {};
  if (plan.size() <= 1) {
    if (!renumbered.empty()) {
      std::error_code ignored;
      fs::remove(renumbered, ignored);
    }
    OsmSetMap single{outPath, {}};
    if (!ImportOsm(options.import, platform::Utf8ToUtf16(outPath), &single.summary, error)) {
      return false;
    }
    summary->maps.push_back(std::move(single));
    RemoveStale(out, {}, &summary->removed);
    return true;
  }
  const int jobs = options.jobs > 0 ? options.jobs : DefaultOsmSetJobs(regionNodes);
  summary->jobs = static_cast<int>(std::min<size_t>(static_cast<size_t>(jobs), plan.size()));

  if (scratch.Path().empty() && !scratch.Make(out, error)) return false;
  const std::string& folder = scratch.Path();

  std::vector<std::unique_ptr<Piece>> pieces;
  std::vector<OsmCut> cuts;
  const int width = plan.size() > 999 ? 4 : 3;
  for (size_t i = 0; i < plan.size(); ++i) {
    std::string key = std::to_string(i);
    key.insert(0, static_cast<size_t>(width) - std::min<size_t>(key.size(), width), '0');
    auto piece = std::make_unique<Piece>();
    piece->key = key;
    piece->box = plan[i].box;
    piece->cut = folder + "/cut-" + key + ".osm.pbf";
    piece->map = folder + "/map-" + key + ".dcm";
    cuts.push_back({piece->box, "cut-" + key + ".osm.pbf"});
    pieces.push_back(std::move(piece));
  }
  if (renumbered.empty()) {
    renumbered = folder + "/renumbered.osm.pbf";
    if (!RenumberOsm(options.import.input, renumbered, nullptr, error)) return false;
  }
  if (!CutOsmRegions(renumbered, cuts, folder, error)) return false;

  std::vector<Piece*> todo;
  for (const auto& piece : pieces) todo.push_back(piece.get());
  std::vector<std::unique_ptr<Piece>> done;
  while (!todo.empty()) {
    ImportPieces(todo, options, folder, jobs);
    std::vector<Piece*> next;
    for (Piece* piece : todo) {
      const bool small = std::max(BoxWidthM(piece->box), BoxHeightM(piece->box)) < kMinSplitSideM;
      const bool split = !small && (piece->imported ? ShedForSize(piece->summary)
                                                    : RoutingChartTooSmall(piece->error));
      if (!split) {
        if (!piece->imported) {
          if (piece->error.rfind("out of memory", 0) == 0) {
            return SetFail(error, OutOfMemoryAdvice(options, regionNodes, jobs));
          }
          return SetFail(error, "region " + BoxText(piece->box) + " of " + options.import.input +
                                    ": " + piece->error);
        }
        continue;
      }
      // Cut in four from the region's own data, which holds every way of the quarters whole.
      ++summary->splits;
      std::vector<OsmCut> quarters;
      std::vector<std::unique_ptr<Piece>> children;
      const std::vector<OsmBox> boxes = QuartersOf(piece->box);
      for (size_t q = 0; q < boxes.size(); ++q) {
        auto child = std::make_unique<Piece>();
        child->key = piece->key + std::to_string(q);
        child->box = boxes[q];
        child->cut = folder + "/cut-" + child->key + ".osm.pbf";
        child->map = folder + "/map-" + child->key + ".dcm";
        quarters.push_back({child->box, "cut-" + child->key + ".osm.pbf"});
        children.push_back(std::move(child));
      }
      if (!CutOsmRegions(piece->cut, quarters, folder, error)) return false;
      std::error_code ignored;
      fs::remove(piece->cut, ignored);
      fs::remove(piece->map, ignored);
      piece->imported = false;
      for (auto& child : children) {
        OsmDensity count;
        std::string why;
        if (!CountOsmNodes(child->cut, &count, &why)) continue;  // a quarter without data
        next.push_back(child.get());
        pieces.push_back(std::move(child));
      }
    }
    todo = std::move(next);
  }

  std::vector<Piece*> regions;
  for (const auto& piece : pieces) {
    if (piece->imported) regions.push_back(piece.get());
  }
  std::sort(regions.begin(), regions.end(),
            [](const Piece* a, const Piece* b) { return a->key < b->key; });
  summary->regions = static_cast<int>(regions.size());

  OsmSetMap overview{outPath, {}};
  const std::string overviewScratch = folder + "/overview" + out.suffix;
  if (!ImportOverview(options.import, renumbered, overviewScratch, folder, &overview.summary,
                      error)) {
    if (error != nullptr && error->rfind("out of memory", 0) == 0) {
      *error = "out of memory making the overview map of " + options.import.input +
               ": give the import more memory (the folder is unchanged)";
    } else if (error != nullptr) {
      *error = "the overview of " + options.import.input + ": " + *error;
    }
    return false;
  }
  std::error_code removedRenumbered;
  fs::remove(renumbered, removedRenumbered);

  // Every map is written: now they replace the folder's set.
  std::set<std::string> keep;
  std::vector<OsmSetMap> maps;
  for (size_t i = 0; i < regions.size(); ++i) {
    const std::string path =
        RegionMapPath(outPath, static_cast<int>(i + 1), static_cast<int>(regions.size()));
    if (!PlaceMap(regions[i]->map, path, error)) return false;
    keep.insert(fs::path(path).filename().string());
    maps.push_back({path, std::move(regions[i]->summary)});
  }
  if (!PlaceMap(overviewScratch, outPath, error)) return false;
  summary->maps.push_back(std::move(overview));
  for (OsmSetMap& map : maps) summary->maps.push_back(std::move(map));
  RemoveStale(out, keep, &summary->removed);
  return true;
}

}  // namespace

int DefaultOsmSetJobs(int64_t regionNodes) {
  const int64_t perRegion = std::max<int64_t>(1, regionNodes) * kBytesPerRegionNode;
  const int64_t byMemory = std::max<int64_t>(1, kSetMemoryBytes / perRegion);
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::min(byMemory, cores));
}

std::string RegionMapPath(const std::string& outPath, int number, int count) {
  const OutName out = SplitOutPath(outPath);
  std::string digits = std::to_string(number);
  const size_t width = count > 99 ? 3 : 2;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  const size_t slash = outPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : outPath.substr(0, slash + 1);
  return folder + out.name + "-" + digits + out.suffix;
}

bool ImportOsmSet(const OsmSetOptions& options, const std::string& outPath, OsmSetSummary* summary,
                  std::string* error) {
  platform::KeepFreedMemory(kOsmKeptBlockBytes, kOsmKeptHeapTopBytes);
  OsmSetSummary local;
  if (summary == nullptr) summary = &local;
  *summary = OsmSetSummary{};
  try {
    std::string why;
    if (ImportSet(options, outPath, summary, &why)) return true;
    return SetFail(error, DiskFull(why) ? DiskFullAdvice(options.import.input, outPath, why) : why);
  } catch (const std::bad_alloc&) {
    return SetFail(error,
                   OutOfMemoryAdvice(
                       options, options.regionNodes > 0 ? options.regionNodes : kDefaultRegionNodes,
                       summary->jobs));
  } catch (const std::exception& e) {
    return SetFail(error, options.import.input + ": " + e.what());
  }
}

}  // namespace osmimport
