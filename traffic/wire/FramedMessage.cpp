/*
 * Turns wire objects into archive bodies and frames the request.
 */
#include "traffic/wire/FramedMessage.h"

std::vector<uint8_t> SerializeBody(const CWireObject& object) {
  CWireWriter writer;
  object.Serialize(writer);
  return writer.TakeBytes();
}

std::vector<uint8_t> BuildFramedRequest(const CRequest& request, uint8_t key) {
  const std::vector<uint8_t> body = SerializeBody(request);
  CWireWriter frame;
  // The length is the body's size, which XOR does not change; key 0 leaves the body as written.
  frame.WriteU32(static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> bytes = frame.TakeBytes();
  bytes.reserve(bytes.size() + body.size());
  for (const uint8_t b : body) bytes.push_back(static_cast<uint8_t>(b ^ key));
  return bytes;
}
