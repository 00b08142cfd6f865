// NMEA bytes as they come from a receiver: collected into sentences in pieces of changing size
// and each sentence parsed into a fix record.
#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaAssembler.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "fuzz/FuzzInput.h"

namespace {

class ParsingSink final : public jNmeaSentenceSink {
 public:
  void OnSentence(std::string_view sentence) override {
    NmeaSentenceType(sentence);
    NmeaChecksumOk(sentence);
    ParseSentence(sentence, m_record, m_tickMs);
    m_tickMs += 1000;
  }

 private:
  jGpsFixRecord m_record;
  uint32_t m_tickMs = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParsingSink sink;
  jNmeaAssembler assembler;
  // Reads of a serial port end anywhere; the piece sizes cycle so sentences split everywhere.
  static constexpr size_t kPieces[] = {1, 7, 64, 3, 1024};
  size_t done = 0;
  for (size_t i = 0; done < size; ++i) {
    const size_t piece = std::min(kPieces[i % std::size(kPieces)], size - done);
    assembler.Feed(data + done, piece, sink);
    done += piece;
  }
  return 0;
}
