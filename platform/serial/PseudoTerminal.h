// A pseudo-terminal pair: bytes written on the master side arrive at the slave device
// (/dev/pts/N) as if a receiver had sent them over a serial line. Tests open the slave with
// SerialPort; nmea-feed plays NMEA logs into it.
//
// The master is opened raw (unless asked for the terminal's cooked defaults), so nothing echoes
// or translates CR and LF before a reader configures the line. Closing the master hangs the
// slave up: its readers see the end. Bytes still unread at that moment are lost with it, which
// is why HoldSlaveOpen and PendingInput exist: a writer that holds the slave open keeps its
// bytes buffered until a reader comes, and waits until PendingInput is 0 before closing.
//
// One thread uses an object at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class PseudoTerminal {
 public:
  enum class LineMode : uint8_t { kRaw, kCooked };

  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // A new pair (an open one is closed first); false when the system has none to give.
  bool Open(LineMode mode = LineMode::kRaw);
  bool IsOpen() const { return m_master >= 0; }
  // The slave device's path, empty when closed.
  const std::string& SlavePath() const { return m_slavePath; }

  // Keeps a descriptor of the slave open (see above); true when it is held.
  bool HoldSlaveOpen();
  // Bytes at the slave side that no reader has taken yet; -1 unless the slave is held.
  long PendingInput() const;

  // Writes size bytes on the master, waiting at most timeoutMs for room; the count written,
  // -1 on failure (the pair is closed or broken).
  long Write(const void* data, size_t size, uint32_t timeoutMs);
  // What the slave side wrote, waiting at most timeoutMs: the count, 0 when nothing came, -1
  // when no slave descriptor is open any more (or on failure).
  long Read(void* buffer, size_t capacity, uint32_t timeoutMs);

  // Closes the master (and a held slave): readers of the slave see the end.
  void Close();

 private:
  int m_master = -1;
  int m_heldSlave = -1;
  std::string m_slavePath;
};

}  // namespace platform
