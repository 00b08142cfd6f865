// The request the client opens each traffic conversation with: who asks (login and password,
// UTF-16) and what for (the request code). Body: login, password, code (i32).
#pragma once

#include <cstdint>
#include <string>

#include "traffic/wire/WireArchive.h"

constexpr int32_t kRequestReportUpload = 0x1A00;
constexpr int32_t kRequestUpdateDownload = 0x1A1F;

class CRequest : public CWireObject {
 public:
  static constexpr const char* kClassName = "CRequest";

  CRequest() = default;
  // A missing (null) password is sent as the empty string.
  CRequest(std::u16string login, const char16_t* password, int32_t code);

  const char* ClassName() const override { return kClassName; }
  void Serialize(CWireWriter& archive) const override;
  void Serialize(CWireReader& archive) override;

  std::u16string login;
  std::u16string password;
  int32_t code = 0;
};
