/*
 * Writes name, time and data, and reads them back in the same order.
 */
#include "traffic/wire/CFilePackage.h"

void CFilePackage::Serialize(CWireWriter& archive) const {
  archive.WriteString(name);
  archive.WriteTime(timeUtc);
  archive.WriteBytes(data);
}

void CFilePackage::Serialize(CWireReader& archive) {
  name = archive.ReadString();
  timeUtc = archive.ReadTime();
  data = archive.ReadBytes();
}
