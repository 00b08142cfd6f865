// An OpenStreetMap extract larger than one map becomes a set of maps in the output's folder:
// the overview map NAME.dcm of the whole extract and the region maps NAME-01.dcm, NAME-02.dcm...
// (three digits past 99), each an ordinary import of the part of the extract its box covers,
// with a coverage chart outlining that box, so the regions' coverages tile the extract.
//
// The plan comes from a cheap pass over the nodes (OsmDensity, OsmRegionPlan), for a large
// extract the pass that writes its copy with dense ids (OsmRenumber); the regions are cut from
// that copy with osmium (OsmExtract) into a scratch folder beside the output and imported side by
// side.
// A region whose routing chart would shed roads, or whose drawing would pass the point budget,
// is cut in four and imported again, so nothing is left out for size. The new maps replace the
// folder's set only once every one of them is written: a failure leaves the folder as it was,
// and region files of an earlier, larger set are removed after the new set is in place.
// An extract that fits one region is imported as the single map it always was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmImport.h"

namespace osmimport {

struct OsmSetOptions {
  OsmImportOptions import;  // input, router, tracks; the coverage is set per region
  int64_t regionNodes = 0;  // 0: kDefaultRegionNodes
  int jobs = 0;             // regions imported at once; 0: as many as memory and cores allow
};

struct OsmSetMap {
  std::string path;  // UTF-8, as written
  OsmImportSummary summary;
};

struct OsmSetSummary {
  int64_t nodes = 0;                 // counted by the plan
  int regions = 0;                   // 0: the extract fits one map, written as before
  int splits = 0;                    // regions cut in four again after their import shed something
  int jobs = 0;                      // imports run at once
  std::vector<OsmSetMap> maps;       // the overview (or the single map) first, then the regions
  std::vector<std::string> removed;  // region files of an earlier set, removed
};

// Regions imported at once when none is asked for: within about 2 GB of peak memory at some
// 120 bytes a node of a region, and no more than the cores.
int DefaultOsmSetJobs(int64_t regionNodes);

// The region map's path: "dir/name.dcm", 3 of 12 gives "dir/name-03.dcm"; 3 of 120
// "dir/name-003.dcm" (".dcm.zip" keeps its suffix).
std::string RegionMapPath(const std::string& outPath, int number, int count);

// False with a reason; the folder is then as it was.
bool ImportOsmSet(const OsmSetOptions& options, const std::string& outPath, OsmSetSummary* summary,
                  std::string* error);

}  // namespace osmimport
