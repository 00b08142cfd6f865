// Collects NMEA sentences from a byte stream that arrives in pieces of any size.
//
// "$" opens a sentence (also in the middle of another, which is then dropped); bytes outside a
// sentence are skipped; CR or LF closes it and hands it on without the line end. A sentence
// that reaches kSentenceBufferChars characters without a line end is dropped (and refused as
// too long, see jNmeaRefusal.h), so a stream of garbage never grows anything. The state between
// two Feed calls is the open sentence alone, which is why a sentence split across reads at any
// byte comes out whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Characters of the sentence buffer; a sentence must end before its last one.
inline constexpr size_t kSentenceBufferChars = 1023;

class jNmeaSentenceSink {
 public:
  virtual ~jNmeaSentenceSink() = default;
  // One complete sentence, "$" first, without its line end. The view lives until the call
  // returns.
  virtual void OnSentence(std::string_view sentence) = 0;
};

class jNmeaAssembler {
 public:
  void Feed(const uint8_t* bytes, size_t count, jNmeaSentenceSink& sink);
  void Feed(std::string_view bytes, jNmeaSentenceSink& sink) {
    Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), sink);
  }
  // Drops the open sentence (port opened or closed, reader started).
  void Reset() { m_position = 0; }
  // Characters of the open sentence; 0 when none is open.
  uint16_t Position() const { return m_position; }

 private:
  std::array<char, kSentenceBufferChars> m_buffer{};
  uint16_t m_position = 0;
};
