// traffic-check's exit statuses, the same for every subcommand, and the lines of --help that
// explain them: a script can tell a failed exchange from a wrong command line.
#pragma once

namespace trafficcheck {

inline constexpr int kExitDone = 0;     // the exchange ended as the protocol says it should
inline constexpr int kExitFailed = 1;   // it failed, or could not be started
inline constexpr int kExitUsage = 2;    // a wrong command line

inline constexpr char kExitStatusHelp[] =
    "Exit status (every subcommand):\n"
    "  0  the exchange succeeded (version: an answer came, whatever its code; report: the\n"
    "     report was sent, result 0; download: the conversation ended normally and every\n"
    "     file sent was stored)\n"
    "  1  the exchange failed (version: result -1; report: any result but 0; download: a\n"
    "     result of 0x10000 or above), or the map, folder or profile could not be used\n"
    "  2  a wrong command line\n";

}  // namespace trafficcheck
