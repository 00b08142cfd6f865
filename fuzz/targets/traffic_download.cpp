// The update download's replies: one whole conversation with a server on 127.0.0.1 that sends
// these bytes, ends its sending and reads whatever the client sends until the client closes.
// The client takes the key, the login reply, the answers and the framed file packages from
// them, storing jam and update files in the program folder and keeping notices.
#include <thread>

#include "fuzz/FuzzInput.h"
#include "platform/ShellServices.h"
#include "platform/files/Path.h"
#include "platform/net/TcpSocket.h"
#include "traffic/CheckUpdates.h"

namespace {

// Generous: no wait of a well-behaved pair comes near it, and a stuck step shows as a slow input.
constexpr uint32_t kStepTimeoutMs = 5000;

platform::TcpListener& Listener() {
  static platform::TcpListener listener;
  if (listener.Port() == 0 && !listener.Listen()) std::abort();
  return listener;
}

void Serve(const uint8_t* data, size_t size) {
  platform::TcpSocket peer;
  if (Listener().Accept(kStepTimeoutMs, nullptr, &peer) != platform::NetResult::kOk) return;
  peer.SendAll(data, size, kStepTimeoutMs, nullptr);
  peer.ShutdownSending();
  uint8_t byte = 0;
  while (peer.ReceiveAll(&byte, 1, kStepTimeoutMs, nullptr) == platform::NetResult::kOk) {
  }
  peer.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::SetProgramFolder(fuzz::ScratchFolder());
  platform::ResetShellServices();
  const uint16_t port = Listener().Port();
  std::thread server(Serve, data, size);
  std::vector<std::u16string> notices;
  traffic::CheckUpdates(u"/maps/City.dcm", u"/maps/Town.dcm", u"127.0.0.1", port, u"user",
                        u"secret", false, 60, 0, 0, 0, false, notices,
                        static_cast<int>(kStepTimeoutMs));
  server.join();
  return 0;
}
