/*
 * Builds little-endian wire bytes for test scripts and runs the fake server that plays those
 * scripts. The constructor starts listening and spawns a thread running Run, which accepts one
 * connection per script in order, appends a TrafficRecord for it and hands the socket to Play to
 * execute the steps. The test thread and the server thread share m_records and m_done under
 * m_mutex. Every change goes through Update, which wakes WaitDone, WaitBytes and WaitDripped. The
 * destructor fires m_stop, which cuts short every accept, read, send and wait that passes it, and
 * then joins the thread.
 */
#include "tests/support/fakes/FakeTrafficServer.h"

#include <chrono>
#include <utility>

#include "platform/Sync.h"

namespace testsupport {
namespace {

// Opens every string and marks the two longer length forms.
constexpr uint8_t kEscape = 0xFF;

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

// Least significant byte first; converting to uint64_t before shifting keeps negative values well
// defined, e.g. -1 gives eight 0xFF bytes.
std::vector<uint8_t> WireI64(int64_t value) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
  return out;
}

// Low byte first, e.g. 0x1234 gives 34 12.
std::vector<uint8_t> WireU16(uint16_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

std::vector<uint8_t> WireU32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// Unlike WireString, this writes no escape, sign or length; surrogate pairs stay as two separate
// units.
std::vector<uint8_t> Utf16LeBytes(std::u16string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 2);
  for (const char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

std::vector<uint8_t> WireString(std::u16string_view text) {
  // FF, the UTF-16 sign FFFE, then one of three length forms.
  std::vector<uint8_t> out = {kEscape, 0xFE, 0xFF};
  const size_t n = text.size();
  // Lengths up to 254 take one byte, e.g. u"ab" gives FF FE FF 02 61 00 62 00.
  if (n < 255) {
    out.push_back(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    out.push_back(kEscape);
    Append(out, WireU16(static_cast<uint16_t>(n)));
  } else {
    // FF FF FF marks the u32 length that follows.
    out.push_back(kEscape);
    Append(out, WireU16(0xFFFF));
    Append(out, WireU32(static_cast<uint32_t>(n)));
  }
  for (const char16_t c : text) Append(out, WireU16(static_cast<uint16_t>(c)));
  return out;
}

// Name string, i64 time, u32 data length, then the data; SendFramedPackage wraps this in a frame.
std::vector<uint8_t> WireFilePackageBody(std::u16string_view name, int64_t timeUtc,
                                         const std::vector<uint8_t>& data) {
  return Concat({WireString(name), WireI64(timeUtc), WireU32(static_cast<uint32_t>(data.size())), data});
}

// The code travels as its u32 bit pattern, so -1 becomes FF FF FF FF.
std::vector<uint8_t> WireRequestBody(std::u16string_view login, std::u16string_view password,
                                     int32_t code) {
  return Concat({WireString(login), WireString(password), WireU32(static_cast<uint32_t>(code))});
}

// The prefix counts only the body, not its own four bytes.
std::vector<uint8_t> WireFrame(const std::vector<uint8_t>& body) {
  return Concat({WireU32(static_cast<uint32_t>(body.size())), body});
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) Append(out, part);
  return out;
}

// Each factory starts from a default step (kind kClose, empty bytes, value and key 0) and sets
// only the fields its kind reads.
TrafficStep TrafficStep::Expect(std::vector<uint8_t> bytes) {
  TrafficStep s;
  s.kind = Kind::kExpect;
  s.bytes = std::move(bytes);
  return s;
}

TrafficStep TrafficStep::ReadU16() {
  TrafficStep s;
  s.kind = Kind::kReadU16;
  return s;
}

TrafficStep TrafficStep::ReadByte() {
  TrafficStep s;
  s.kind = Kind::kReadByte;
  return s;
}

TrafficStep TrafficStep::ReadFramed(uint8_t key) {
  TrafficStep s;
  s.kind = Kind::kReadFramed;
  s.key = key;
  return s;
}

// Sends of a u16 or a byte are plain kSendRaw steps, so Play has no separate case for them.
TrafficStep TrafficStep::SendU16(uint16_t value) { return SendRaw(WireU16(value)); }

TrafficStep TrafficStep::SendByte(uint8_t value) { return SendRaw({value}); }

TrafficStep TrafficStep::SendRaw(std::vector<uint8_t> bytes) {
  TrafficStep s;
  s.kind = Kind::kSendRaw;
  s.bytes = std::move(bytes);
  return s;
}

TrafficStep TrafficStep::SendFramedPackage(std::u16string_view name, int64_t timeUtc,
                                           const std::vector<uint8_t>& data) {
  return SendRaw(WireFrame(WireFilePackageBody(name, timeUtc, data)));
}

// value is the announced length, which may exceed bodyStart, so the client sees a body cut short
// when Play returns and Run closes the socket.
TrafficStep TrafficStep::AnnounceAndClose(uint32_t length, std::vector<uint8_t> bodyStart) {
  TrafficStep s;
  s.kind = Kind::kAnnounceAndClose;
  s.value = length;
  s.bytes = std::move(bodyStart);
  return s;
}

TrafficStep TrafficStep::Stall() {
  TrafficStep s;
  s.kind = Kind::kStall;
  return s;
}

TrafficStep TrafficStep::Drip(std::vector<uint8_t> bytes, uint32_t gapMs) {
  TrafficStep s;
  s.kind = Kind::kDrip;
  s.bytes = std::move(bytes);
  // For a drip, value is the gap between bytes in milliseconds.
  s.value = gapMs;
  return s;
}

TrafficStep TrafficStep::Close() { return TrafficStep{}; }

FakeTrafficServer::FakeTrafficServer(std::vector<TrafficScript> scripts, uint32_t readTimeoutMs)
    : m_scripts(std::move(scripts)), m_readTimeoutMs(readTimeoutMs) {
  // The backlog holds every scripted connection even before the thread takes it.
  if (!m_listener.Listen(0, 64)) {
    // No thread is started, so the destructor has nothing to join and WaitDone returns true at
    // once.
    m_done = true;
    return;
  }
  // Started last, so Run sees a fully set-up listener and scripts.
  m_thread = std::thread([this] { Run(); });
}

FakeTrafficServer::~FakeTrafficServer() {
  // Firing before the join makes a blocked Accept, stall or drip return; without it the join could
  // wait forever.
  m_stop.Fire();
  if (m_thread.joinable()) m_thread.join();
}

// change runs under m_mutex and must not call Update itself, because the mutex is not recursive;
// notifying after the unlock spares the woken waiters an immediate block.
void FakeTrafficServer::Update(const std::function<void()>& change) {
  {
    std::lock_guard lock(m_mutex);
    change();
  }
  m_changed.notify_all();
}

bool FakeTrafficServer::WaitDone(uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  // The predicate form copes with spurious wake-ups and returns at once when m_done is already
  // set; false means the time ran out.
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
}

bool FakeTrafficServer::WaitBytes(size_t byteCount, uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    // Only the newest record counts; with no connection accepted yet the wait cannot succeed. The
    // byte count includes frame length prefixes.
    return !m_records.empty() && m_records.back().bytes.size() >= byteCount;
  });
}

bool FakeTrafficServer::WaitDripped(size_t byteCount, uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return !m_records.empty() && m_records.back().dripped >= byteCount;
  });
}

std::vector<TrafficRecord> FakeTrafficServer::Records() const {
  std::lock_guard lock(m_mutex);
  // A copy, so the caller inspects it without holding the lock while the server keeps writing.
  return m_records;
}

void FakeTrafficServer::Run() {
  for (const TrafficScript& script : m_scripts) {
    platform::TcpSocket socket;
    // Accepting waits for the client as long as the test runs; teardown ends it.
    if (m_listener.Accept(platform::kWaitForever, &m_stop, &socket) != platform::NetResult::kOk) {
      // A failed or cancelled accept abandons the remaining scripts; they get no record.
      break;
    }
    size_t index = 0;
    // The record exists before Play starts, so waiters and index refer to this connection.
    Update([&] {
      m_records.emplace_back();
      index = m_records.size() - 1;
    });
    Play(socket, script, index);
    // Closing after every script is what makes kClose and kAnnounceAndClose end the connection.
    socket.Close();
  }
  // Set whether every script ran or an accept ended the loop early.
  Update([&] { m_done = true; });
  // An accept-nothing server (or one past its scripts) keeps its backlog until teardown.
}

void FakeTrafficServer::Play(platform::TcpSocket& socket, const TrafficScript& script,
                             size_t index) {
  // Every path that calls fail leaves Play right after, so failure keeps a single cause.
  auto fail = [&](const std::string& why) { Update([&] { m_records[index].failure = why; }); };
  // Waits for all count bytes within m_readTimeoutMs, or until m_stop fires; bytes are added to
  // the record only after a complete read.
  auto read = [&](size_t count, std::vector<uint8_t>& into, const char* what) {
    into.assign(count, 0);
    const platform::NetResult r = socket.ReceiveAll(into.data(), count, m_readTimeoutMs, &m_stop);
    if (r != platform::NetResult::kOk) {
      fail(std::string(what) + ": " + platform::NetResultName(r));
      return false;
    }
    Update([&] { m_records[index].bytes.insert(m_records[index].bytes.end(), into.begin(), into.end()); });
    return true;
  };
  auto send = [&](const std::vector<uint8_t>& bytes) {
    // Sends share the read deadline.
    const platform::NetResult r = socket.SendAll(bytes.data(), bytes.size(), m_readTimeoutMs, &m_stop);
    if (r != platform::NetResult::kOk) fail(std::string("send: ") + platform::NetResultName(r));
    return r == platform::NetResult::kOk;
  };

  for (const TrafficStep& step : script) {
    std::vector<uint8_t> got;
    bool ok = true;
    switch (step.kind) {
      case TrafficStep::Kind::kExpect:
        ok = read(step.bytes.size(), got, "expect");
        if (ok && got != step.bytes) {
          fail("expected bytes differ");
          ok = false;
        }
        break;
      case TrafficStep::Kind::kReadU16:
        ok = read(2, got, "u16");
        // Little-endian, e.g. 34 12 records 0x1234.
        if (ok) Update([&] { m_records[index].u16s.push_back(static_cast<uint16_t>(got[0] | (got[1] << 8))); });
        break;
      case TrafficStep::Kind::kReadByte:
        ok = read(1, got, "byte");
        break;
      case TrafficStep::Kind::kReadFramed: {
        ok = read(4, got, "frame length");
        if (!ok) break;
        // Byte 3 is widened to uint32_t before its shift, e.g. 10 00 00 00 gives 16.
        const uint32_t length = got[0] | (got[1] << 8) | (got[2] << 16) | (static_cast<uint32_t>(got[3]) << 24);
        // The 64 MiB cap rejects a nonsense length before the read allocates a buffer of that
        // size.
        if (length > (64u << 20)) {
          fail("frame length too large");
          ok = false;
          break;
        }
        ok = read(length, got, "frame body");
        if (!ok) break;
        // XOR with the same key undoes the client's masking; key 0 leaves the body as it was.
        for (uint8_t& b : got) b ^= step.key;
        Update([&] { m_records[index].bodies.push_back(got); });
        break;
      }
      case TrafficStep::Kind::kSendRaw:
        ok = send(step.bytes);
        break;
      case TrafficStep::Kind::kAnnounceAndClose:
        // The return skips the rest of the script; stepsDone still counts this step.
        send(Concat({WireU32(step.value), step.bytes}));
        Update([&] { ++m_records[index].stepsDone; });
        return;
      case TrafficStep::Kind::kStall:
        // Answers nothing until teardown; what the client sends meanwhile is read and dropped,
        // and a client that leaves ends the stall.
        for (;;) {
          if (socket.WaitReady(false, platform::kWaitForever, &m_stop) != platform::NetResult::kOk) break;
          uint8_t dropped = 0;
          // A zero timeout is enough because the socket was just reported readable; a client that
          // has closed yields an error here, which ends the stall.
          if (socket.ReceiveAll(&dropped, 1, 0, &m_stop) != platform::NetResult::kOk) break;
        }
        break;
      case TrafficStep::Kind::kDrip:
        for (const uint8_t byte : step.bytes) {
          if (!send({byte})) return;
          // Counted per byte, so WaitDripped lets a test act in the middle of a drip.
          Update([&] { ++m_records[index].dripped; });
          // Each gap is a wait that the client's leaving (the socket turns readable) or the
          // teardown ends at once.
          if (socket.WaitReady(false, step.value, &m_stop) != platform::NetResult::kTimedOut) {
            fail("the client left during the drip");
            return;
          }
        }
        break;
      case TrafficStep::Kind::kClose:
        Update([&] { ++m_records[index].stepsDone; });
        return;
    }
    // A failed step is not counted, so stepsDone is the number of steps that completed.
    if (!ok) return;
    Update([&] { ++m_records[index].stepsDone; });
  }
}

}  // namespace testsupport
