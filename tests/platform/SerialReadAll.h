// Reading a known number of bytes from a serial port in the port tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial/SerialPort.h"

namespace serialtest {

// Reads until want bytes came or the port reports anything but data, each read waiting at most
// patienceMs.
inline std::string ReadBytes(platform::SerialPort& port, size_t want, uint32_t patienceMs) {
  std::string got;
  char buffer[64];
  while (got.size() < want) {
    const platform::SerialRead r = port.Read(buffer, sizeof buffer, patienceMs);
    if (r.status != platform::SerialReadStatus::kData) break;
    got.append(buffer, r.count);
  }
  return got;
}

}  // namespace serialtest
