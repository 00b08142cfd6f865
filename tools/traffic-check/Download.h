// traffic-check download: one update and jam download against a server, with a folder of the
// user's choice as the program folder (where the files are stored and History.txt is kept).
#pragma once

#include <cstdio>

namespace trafficcheck {

void PrintDownloadUsage(std::FILE* out);
// argv[first] is the first argument after "download". The exit status: 0 when the
// conversation ended normally and stored every file sent, 1 when it failed (or the folder
// could not be made), 2 for a wrong command line.
int RunDownload(int argc, char** argv, int first);

}  // namespace trafficcheck
