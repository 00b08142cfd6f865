#include "tools/traffic-check/ReportCommand.h"

#include <cstdio>
#include <new>
#include <string>

#include "engine/core/jTime.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/common/ArgReader.h"
#include "tools/traffic-check/ExitStatus.h"
#include "traffic/CARIWorker.h"
#include "traffic/reports/ReportMessages.h"

namespace trafficcheck {

namespace {

constexpr long long kMaxEntries = 10000;
// The connection's waits, as the navigator's settings give them by default.
constexpr uint16_t kReportTimeoutS = 60;
constexpr uint16_t kReportWaitS = 1;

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

// Reads the options after "report"; false with the reason in error. help is set, and the rest
// left unread, at --help.
bool Parse(int argc, char** argv, ReportArguments& args, bool& help, std::string& error) {
  // argv[1], the subcommand, stands where the reader skips the program name.
  toolcommon::ArgReader reader(argc - 1, argv + 1);
  while (reader.Next()) {
    bool ok = true;
    if (reader.IsHelp()) {
      help = true;
      return true;
    } else if (reader.Is("--release")) {
      args.release = true;
    } else if (reader.Is("--map")) {
      ok = reader.Value(args.map);
    } else if (reader.Is("--entries")) {
      ok = reader.IntegerValue(1, kMaxEntries, args.entries);
    } else if (reader.Is("--value")) {
      ok = reader.IntegerValue(-2147483647LL, 2147483647LL, args.value);
    } else if (reader.Is("--server")) {
      ok = reader.Value(args.server);
    } else if (reader.Is("--port")) {
      ok = reader.IntegerValue(1, 65535, args.port);
    } else if (reader.Is("--login")) {
      ok = reader.Value(args.login);
    } else if (reader.Is("--password")) {
      ok = reader.Value(args.password);
    } else if (reader.Is("--attempts")) {
      ok = reader.IntegerValue(0, 100, args.attempts);
    } else {
      error = "bad argument " + reader.Option();
      return false;
    }
    if (!ok) {
      error = reader.Error();
      return false;
    }
  }
  if (args.map.empty()) {
    error = "--map is needed";
    return false;
  }
  return true;
}

bool OpenCurrentMap(jDrawContext& context, const std::u16string& path) {
  jMapTableEntry* entry = context.MapTable().AddEntry();
  if (entry == nullptr || !entry->SetPath(path.c_str())) return false;
  entry->SetMapSet(new (std::nothrow) jChartSet(&context));
  return context.SelectMapByName(path) == 0;
}

// The traffic client as the navigator's document runs it, its questions answered from the
// command line and the map opened in the context: the report needs no more of the program.
class ReportWorker : public traffic::CARIWorker {
 public:
  ReportWorker(const ReportArguments& args, jGPSContext& context)
      : m_args(args), m_context(context) {}
  // The thread asks the overrides below: it ends before they go.
  ~ReportWorker() override { Stop(); }

  int GetConnectionSettings(std::u16string& server, uint16_t& port, std::u16string& login,
                            std::u16string& password, uint16_t& timeoutS, int32_t& attempts,
                            uint16_t& waitS) override {
    if (m_args.login.empty() || m_args.password.empty()) return 0;
    server = platform::Utf8ToUtf16(m_args.server);
    port = static_cast<uint16_t>(m_args.port);
    login = platform::Utf8ToUtf16(m_args.login);
    password = platform::Utf8ToUtf16(m_args.password);
    timeoutS = kReportTimeoutS;
    attempts = static_cast<int32_t>(m_args.attempts);
    waitS = kReportWaitS;
    return 1;
  }
  // The current map's name, version and subversion, as the navigator reports them.
  int GetReportHeader(std::u16string& name, uint16_t& mapId, uint16_t& mapValue) override {
    const jMapTable& table = m_context.MapTable();
    const jMapTableEntry* entry = table.Entry(table.current);
    if (entry == nullptr || entry->Path() == nullptr) return 0;
    const jChartSet* maps = jChartSet::Of(entry->MapSet());
    if (maps == nullptr) return 0;
    name = std::u16string(platform::WithoutExtension(platform::FileNamePart(entry->Path())));
    mapId = maps->version;
    mapValue = maps->subversion;
    return 1;
  }
  jGPSContext* GetContext() override { return &m_context; }

 private:
  const ReportArguments& m_args;
  jGPSContext& m_context;
};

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
  bool help = false;
  std::string error;
  if (!Parse(argc, argv, args, help, error)) {
    std::fprintf(stderr, "traffic-check: bad report arguments: %s (see --help)\n%s", error.c_str(),
                 ReportUsage());
    return kExitUsage;
  }
  if (help) {
    std::printf("%s%s", ReportUsage(), kExitStatusHelp);
    return kExitDone;
  }
  const std::u16string mapPath = platform::Utf8ToUtf16(args.map);
  if (!platform::FileExists(mapPath)) {
    std::fprintf(stderr, "traffic-check: no map file %s\n", args.map.c_str());
    return kExitFailed;
  }
  jGPSContext context(nullptr);
  int status = kExitDone;
  {
    ReportWorker worker(args, context);
    if (!OpenCurrentMap(context, mapPath)) {
      std::fprintf(stderr, "traffic-check: cannot open the map %s\n", args.map.c_str());
      status = kExitFailed;
    } else {
      worker.holdConnection.store(!args.release);
      // The worker's thread, woken by the collection, would send the report too and race this
      // command's own step for the server. It sends only under the drawing lock, so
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
