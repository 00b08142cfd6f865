#include "tools/traffic-check/ReportCommand.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/jTime.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "tools/traffic-check/ExitStatus.h"
#include "traffic/reports/ReportMessages.h"

namespace trafficcheck {

namespace {

constexpr long long kMaxEntries = 10000;

struct ReportArguments {
  std::string map;
  long long entries = 1;
  long long value = 1;
  std::string server = "localhost";
  long long port = kDefaultReportPort;
  std::string login = "traffic-check";
  std::string password = "traffic-check";
  long long attempts = 0;
  bool release = false;
};

bool Number(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

bool Parse(int argc, char** argv, ReportArguments& args) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    bool ok = hasValue;
    if (arg == "--release") {
      args.release = true;
      continue;
    }
    if (!hasValue) return false;
    const char* value = argv[++i];
    if (arg == "--map") {
      args.map = value;
    } else if (arg == "--entries") {
      ok = Number(value, 1, kMaxEntries, args.entries);
    } else if (arg == "--value") {
      ok = Number(value, -2147483647LL, 2147483647LL, args.value);
    } else if (arg == "--server") {
      args.server = value;
    } else if (arg == "--port") {
      ok = Number(value, 1, 65535, args.port);
    } else if (arg == "--login") {
      args.login = value;
    } else if (arg == "--password") {
      args.password = value;
    } else if (arg == "--attempts") {
      ok = Number(value, 0, 100, args.attempts);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return !args.map.empty();
}

bool OpenCurrentMap(jDrawContext& context, const std::u16string& path) {
  jMapTableEntry* entry = context.MapTable().AddEntry();
  if (entry == nullptr || !entry->SetPath(path.c_str())) return false;
  entry->SetMapSet(new (std::nothrow) jChartSet(&context));
  return context.SelectMapByName(path) == 0;
}

}  // namespace

const char* ReportUsage() {
  return "usage: traffic-check report --map PATH [--entries N] [--value V] [--server HOST]\n"
         "                            [--port N] [--login L] [--password P] [--attempts N]\n"
         "                            [--release]\n"
         "Logs N jams (default 1, report value V, default 1) on the map, collects them into a\n"
         "report and sends it (\"DK02\"); prints the result (0 = sent, else the failed step's\n"
         "number) and exits 1 unless it is 0. The conversation is in History.txt beside the\n"
         "program.\n"
         "  --server HOST, --port N   the jam-report server (default localhost:1966)\n"
         "  --login L, --password P   the service login (default traffic-check, traffic-check)\n"
         "  --attempts N              extra connect attempts (default 0)\n"
         "  --release                 release the Internet connection afterwards\n";
}

int RunReportCommand(int argc, char** argv) {
  ReportArguments args;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::printf("%s%s", ReportUsage(), kExitStatusHelp);
      return kExitDone;
    }
  }
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "traffic-check: bad report arguments (see --help)\n%s", ReportUsage());
    return kExitUsage;
  }
  const std::u16string mapPath = platform::Utf8ToUtf16(args.map);
  if (!platform::FileExists(mapPath)) {
    std::fprintf(stderr, "traffic-check: no map file %s\n", args.map.c_str());
    return kExitFailed;
  }
  // An unsaved settings key: the defaults, nothing written.
  platform::SettingsStore settings(u"");
  shell::OrtaviaContext context(nullptr, settings);
  int status = kExitDone;
  {
    shell::OrtaviaDoc doc(settings, &context);
    doc.trafficServer = platform::Utf8ToUtf16(args.server);
    doc.trafficPort = static_cast<uint16_t>(args.port);
    doc.login = platform::Utf8ToUtf16(args.login);
    doc.password = platform::Utf8ToUtf16(args.password);
    doc.connectAttempts = static_cast<int32_t>(args.attempts);
    if (!OpenCurrentMap(context, mapPath)) {
      std::fprintf(stderr, "traffic-check: cannot open the map %s\n", args.map.c_str());
      status = kExitFailed;
    } else {
      shell::OrtaviaTrafficWorker& worker = doc.TrafficWorker();
      worker.holdConnection.store(!args.release);
      // The document's worker thread, woken by the collection, would send the report too and
      // race this command's own step for the server. It sends only under the drawing lock, so
      // the lock is held here until the thread has been stopped.
      context.LockDrawing(1);
      const jTimeT now = GetLocalTimeT();
      for (long long i = 0; i < args.entries; ++i) {
        const jPositionLogEntry entry{static_cast<uint32_t>(now - (args.entries - 1 - i)), 0,
                                      static_cast<int32_t>(args.value)};
        context.PositionLog().LogPosition(entry);
      }
      worker.CollectJamReport();
      const size_t pending = worker.PendingReports().size();
      const int result = pending == 0 ? -1 : worker.SendJamReports();
      worker.Stop();
      context.LockDrawing(0, -1);
      if (pending == 0) {
        std::fprintf(stderr, "traffic-check: no report was collected (no current map?)\n");
        status = kExitFailed;
      } else {
        std::printf("result: %d\npending: %zu\n", result, worker.PendingReports().size());
        if (result != 0) status = kExitFailed;
      }
    }
  }
  context.ClearMapTable();
  return status;
}

}  // namespace trafficcheck
