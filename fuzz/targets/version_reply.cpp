// The version check's reply from the data service.
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"
#include "traffic/VersionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The check hands the texts on as UTF-16, whatever bytes the service sent.
  const traffic::VersionReply reply = traffic::ParseVersionReply(fuzz::AsText(data, size));
  platform::Utf8ToUtf16(reply.versionText);
  platform::Utf8ToUtf16(reply.linkText);
  return 0;
}
