/*
 * Writes and reads the request body as login, password and code, in that order; a null password is
 * stored as the empty string.
 */
#include "traffic/wire/CRequest.h"

#include <utility>

CRequest::CRequest(std::u16string login, const char16_t* password, int32_t code)
    : login(std::move(login)), password(password != nullptr ? password : u""), code(code) {}

void CRequest::Serialize(CWireWriter& archive) const {
  archive.WriteString(login);
  archive.WriteString(password);
  archive.WriteI32(code);
}

void CRequest::Serialize(CWireReader& archive) {
  login = archive.ReadString();
  password = archive.ReadString();
  code = archive.ReadI32();
}
