/*
 * Builds NMEA lines whose checksum is the XOR of every body byte, written as two upper-case hex
 * digits.
 */
#include "tools/nmea-feed/NmeaFeedItem.h"

#include <cstdint>

std::string NmeaChecksumText(std::string_view body) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  uint8_t sum = 0;
  for (const char c : body) sum ^= static_cast<uint8_t>(c);
  return {kHex[sum >> 4], kHex[sum & 0x0F]};
}

std::string NmeaSentenceLine(std::string_view body) {
  std::string line;
  // The extra 6 bytes are "$", "*", two digits and "\r\n".
  line.reserve(body.size() + 6);
  line += '$';
  line += body;
  line += '*';
  line += NmeaChecksumText(body);
  line += "\r\n";
  return line;
}
