// traffic-check's "report": one jam report through the program's own traffic worker. It opens
// the map as the current map, logs N confirmed jams in the position log, collects them into a
// report and runs one upload step against the server, then prints the step's result.
#pragma once

namespace trafficcheck {

// The usage lines of the subcommand.
const char* ReportUsage();
// argv[1] is "report". The process's exit status (ExitStatus.h): 0 when the report was sent
// (result 0), 1 when the step failed or the map cannot be opened, 2 for a bad argument.
int RunReportCommand(int argc, char** argv);

}  // namespace trafficcheck
