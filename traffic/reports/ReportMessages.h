// The messages of the jam-report conversation "DK02", shared by the worker and the local
// traffic server. After the request (CRequest, code 0x1A00) the client sends two framed,
// unscrambled bodies:
//   header   string name, u16 map id, u16 map value, time (program time: the scale of the
//            records' word 0)
//   records  u32 count, then per record three i32: word 2 (the report value), word 0 (the time),
//            word 1
// Every server answer is a bare u16: 1 go on (or taken), 7 access denied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gps/jPositionLog.h"
#include "traffic/wire/WireArchive.h"

// The jam-report server's port unless the settings name another ("TrafficPort").
inline constexpr uint16_t kDefaultReportPort = 1966;
inline constexpr uint8_t kReportMagic[4] = {'D', 'K', '0', '2'};
inline constexpr uint16_t kReportStatusReady = 1;
inline constexpr uint16_t kReportReplyOk = 1;
inline constexpr uint16_t kReportReplyAccessDenied = 7;

class CReportHeader : public CWireObject {
 public:
  const char* ClassName() const override { return "CReportHeader"; }
  void Serialize(CWireWriter& archive) const override;
  void Serialize(CWireReader& archive) override;

  std::u16string name;
  uint16_t mapId = 0;
  uint16_t mapValue = 0;
  int64_t time = 0;
};

class CReportRecords : public CWireObject {
 public:
  static constexpr uint32_t kRecordBytes = 12;

  const char* ClassName() const override { return "CReportRecords"; }
  void Serialize(CWireWriter& archive) const override;
  // The count is checked against the body left before anything is allocated.
  void Serialize(CWireReader& archive) override;

  std::vector<jPositionLogEntry> records;
};
