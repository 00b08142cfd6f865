/*
 * Writes and reads the two report bodies with the archive; each reader takes the fields in the
 * order its writer puts them.
 */
#include "traffic/reports/ReportMessages.h"

void CReportHeader::Serialize(CWireWriter& archive) const {
  archive.WriteString(name);
  archive.WriteU16(mapId);
  archive.WriteU16(mapValue);
  archive.WriteTime(time);
}

void CReportHeader::Serialize(CWireReader& archive) {
  name = archive.ReadString();
  mapId = archive.ReadU16();
  mapValue = archive.ReadU16();
  time = archive.ReadTime();
}

void CReportRecords::Serialize(CWireWriter& archive) const {
  archive.WriteU32(static_cast<uint32_t>(records.size()));
  // Each record takes twelve bytes: the report value, the local time, then the reserved word.
  for (const jPositionLogEntry& record : records) {
    archive.WriteI32(record.reportValue);
    archive.WriteU32(record.localTimeS);
    archive.WriteI32(record.reserved);
  }
}

void CReportRecords::Serialize(CWireReader& archive) {
  const uint32_t count = archive.ReadU32();
  // Checked before clearing, so a refused count leaves records as they were; a read failing later
  // in the loop leaves them partly filled.
  if (count > archive.Remaining() / kRecordBytes) throw CWireError("report records: count too large");
  records.clear();
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    jPositionLogEntry record;
    record.reportValue = archive.ReadI32();
    record.localTimeS = archive.ReadU32();
    record.reserved = archive.ReadI32();
    records.push_back(record);
  }
}
