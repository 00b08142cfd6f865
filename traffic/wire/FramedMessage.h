// Message framing on a traffic connection: a u32 length (little-endian), then exactly that many
// bytes of archive body. A conversation may scramble the body of its request with a one-byte
// key; the length stays plain. Received lengths are bounded (the largest file the server sends
// is a map update).
#pragma once

#include <cstdint>
#include <vector>

#include "traffic/wire/CRequest.h"
#include "traffic/wire/WireArchive.h"

constexpr uint32_t kMaxMessageBytes = 64u << 20;  // 64 MiB
constexpr uint32_t kFrameLengthBytes = 4;

// The object's archive body.
std::vector<uint8_t> SerializeBody(const CWireObject& object);
// u32 length, then the request's body with every byte XOR key.
std::vector<uint8_t> BuildFramedRequest(const CRequest& request, uint8_t key);
