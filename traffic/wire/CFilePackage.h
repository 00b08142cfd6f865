// A file or a notice the server sends: the name to store it under (or a notice's title), its
// time in UTC seconds, and its bytes (a notice's UTF-16 text). Body: name, time, data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "traffic/wire/WireArchive.h"

class CFilePackage : public CWireObject {
 public:
  static constexpr const char* kClassName = "CFilePackage";

  const char* ClassName() const override { return kClassName; }
  void Serialize(CWireWriter& archive) const override;
  void Serialize(CWireReader& archive) override;

  std::u16string name;
  int64_t timeUtc = 0;  // seconds since 1970-01-01 00:00 UTC
  std::vector<uint8_t> data;
};
