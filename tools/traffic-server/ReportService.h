// The local server's jam-report service "DK02" (by default on 127.0.0.1:1966): it takes the
// worker's reports and appends each to a file as one JSON line
//   {"name":"democity","id":7,"value":3,"time":1773489600,"records":[[value,time,0],...]}
// (records as the client sends them: word 2, word 0, word 1). With a login given, a request
// with another login or password is answered 7 (access denied); without one, any is taken.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/TcpSocket.h"
#include "tools/common/ArgReader.h"
#include "traffic/reports/ReportMessages.h"

namespace trafficserver {

struct ReportOptions {
  uint16_t port = kDefaultReportPort;
  std::string reportsPath;  // empty: reports are only printed
  bool checkLogin = false;
  std::u16string login;
  std::u16string password;
};

enum class OptionResult { kNotMine, kTaken, kBad };

// Takes the reader's current option (and its value) when it is one of the service's options.
OptionResult TakeReportOption(toolcommon::ArgReader& args, ReportOptions& options);
// The options' lines of the usage text.
const char* ReportOptionsHelp();

// One conversation on an accepted socket, bounded by timeoutMs per step. Returns what happened
// as one line for the console; a report is appended to the file before it is acknowledged.
std::string ServeReport(platform::TcpSocket socket, const ReportOptions& options, uint8_t key,
                        uint32_t timeoutMs);
// The JSON line of a report (no line end).
std::string ReportJsonLine(const std::u16string& name, uint16_t mapId, uint16_t mapValue,
                           int64_t time, const std::string& recordsJson);

// Listens on options.port and serves there on a thread of its own for the process's life;
// false with a reason when it cannot listen.
bool StartReportService(const ReportOptions& options, std::string* error);

}  // namespace trafficserver
