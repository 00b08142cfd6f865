// What nmea-feed sends: pieces of output (one log line, or one generated fix's sentences) and
// the time each is due, in seconds of the source's own clock from its first timed piece. The
// player divides those seconds by the speed-up and writes each piece when it is due.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct NmeaFeedItem {
  double dueS = 0.0;
  std::string bytes;  // whole lines, each ending in "\r\n"
};

// The two hexadecimal digits (upper case) of the XOR of body's bytes.
std::string NmeaChecksumText(std::string_view body);
// "$" + body + "*" + checksum + "\r\n".
std::string NmeaSentenceLine(std::string_view body);
