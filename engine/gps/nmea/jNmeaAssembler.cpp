/*
 * Splits an incoming byte stream into sentences. Between Feed calls only the buffer and the
 * position of the open sentence are kept.
 */
#include "engine/gps/nmea/jNmeaAssembler.h"

#include "engine/gps/nmea/jNmeaRefusal.h"
#include "platform/Clock.h"

void jNmeaAssembler::Feed(const uint8_t* bytes, size_t count, jNmeaSentenceSink& sink) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    if (byte == '$') {
      m_buffer[0] = '$';
      m_position = 1;
      continue;
    }
    if (m_position == 0) continue;
    // The length is checked before the line end, so a full buffer is refused even when its CR
    // comes next. After that, bytes are skipped until the next "$".
    if (m_position >= kSentenceBufferChars) {
      NmeaRefuse(jNmeaRefusal::kTooLong, platform::TickCountMs(),
                 std::string_view(m_buffer.data(), m_position), m_position + 1,
                 kSentenceBufferChars - 1);
      m_position = 0;
      continue;
    }
    if (byte == '\r' || byte == '\n') {
      const std::string_view sentence(m_buffer.data(), m_position);
      m_position = 0;
      sink.OnSentence(sentence);
      continue;
    }
    m_buffer[m_position++] = static_cast<char>(byte);
  }
}
