// A bounded random-mutation loop over real and built sentences: bytes flipped, inserted,
// removed, cut and repeated, half of them with a checksum that matches again so the field
// parsers see the damage. Run under AddressSanitizer and UndefinedBehaviorSanitizer, it shows
// that no input reads or writes out of bounds; here it checks that the record only ever holds
// values the rules allow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaHost.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "engine/gps/nmea/jNmeaReader.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr int kIterations = 20000;

const std::vector<std::string>& Seeds() {
  static const std::vector<std::string> seeds = [] {
    std::vector<std::string> list = {
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
        "$GNGGA,132819.60,4134.49795459,N,09345.03431408,W,2,10,0.9,278.161,M,-31.442,M,6.6,"
        "0133*6A",
        "$GPRMC,022038.00,A,3644.762563,S,17444.069733,E,0.0,,071020,18.3,E,A,V*45",
        "$GPGGA,,,,,,0,,,,,,,,*66",
        "$GPRMC,,V,,,,,,,,,,N*53",
        "$GPGSV,3,1,12,2,15,123,,5,45,347,45,6,58,198,,7,45,212,*77",
        "$GPGSA,A,3,05,07,12,24,30,,,,,,,,11.7,7.5,9.0*0A",
    };
    list.push_back(testsupport::RmcSentence({}));
    list.push_back(testsupport::GgaSentence({}));
    return list;
  }();
  return seeds;
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : m_random(seed) {}

  std::string Mutate(std::string text) {
    const int edits = 1 + Below(4);
    for (int i = 0; i < edits; ++i) {
      const size_t at = text.empty() ? 0 : Below(static_cast<int>(text.size()));
      switch (Below(6)) {
        case 0:
          if (!text.empty()) text[at] = RandomByte();
          break;
        case 1: text.insert(text.begin() + static_cast<long>(at), RandomByte()); break;
        case 2:
          if (!text.empty()) text.erase(at, 1 + Below(3));
          break;
        case 3: text.resize(at); break;
        case 4: text.insert(at, text.substr(at, 1 + Below(40))); break;
        default:
          if (!text.empty()) text[at] = "0123456789.,-+*$NSEWAV"[Below(22)];
          break;
      }
    }
    if (Below(2) == 0) {
      // Mend the checksum, so the damaged fields are parsed.
      const size_t star = text.find('*');
      const size_t bodyStart = text.empty() || text[0] != '$' ? 0 : 1;
      const size_t bodyEnd = star == std::string::npos ? text.size() : star;
      if (bodyEnd >= bodyStart) {
        text = testsupport::NmeaSentence(
            std::string_view(text).substr(bodyStart, bodyEnd - bodyStart));
      }
    }
    return text;
  }
  int Below(int n) { return static_cast<int>(m_random() % static_cast<uint32_t>(n)); }

 private:
  char RandomByte() {
    static constexpr char kInteresting[] = {'$', ',', '*', '\r', '\n', '\0', '.', '-', 'N', 'W'};
    if (Below(3) == 0) return kInteresting[Below(sizeof kInteresting)];
    return static_cast<char>(m_random() & 0xFF);
  }

  std::mt19937 m_random;
};

// The record holds only what the rules allow.
void ExpectSaneRecord(const jGpsFix& fix) {
  const double state = fix.fixState;
  const bool knownState = state == kFixStateReset || state == kFixStateNoFix ||
                          state == kFixStateNoSignal ||
                          (state >= 0.0 && state <= kMaxUsableDilution);
  EXPECT_TRUE(knownState) << state;
  EXPECT_TRUE(std::fabs(fix.latitude) <= kPi / 2 + 1e-9) << fix.latitude;
  EXPECT_TRUE(std::fabs(fix.longitude) <= kPi + 1e-9) << fix.longitude;
  EXPECT_TRUE(std::isfinite(fix.speedMps));
  EXPECT_TRUE(std::isfinite(fix.courseDeg));
  EXPECT_GE(fix.utcDate, 0);
  EXPECT_GE(fix.utcTimeMs, 0);
}

// Hands the bytes over in pieces of random size, as a serial port would.
class ChunkedHost : public jNmeaHost {
 public:
  explicit ChunkedHost(Mutator& mutator) : m_mutator(mutator) {}
  int ReadPort(uint8_t* buffer, int capacity) override {
    // Now and then the port has nothing yet: the pass ends and the next one goes on.
    if (m_at >= stream.size() || m_mutator.Below(3) == 0) return 0;
    const size_t count = std::min({stream.size() - m_at, static_cast<size_t>(capacity),
                                   static_cast<size_t>(1 + m_mutator.Below(200))});
    std::memcpy(buffer, stream.data() + m_at, count);
    m_at += count;
    return static_cast<int>(count);
  }
  bool Drained() const { return m_at >= stream.size(); }
  void Sleep(uint32_t) override {}

  std::string stream;

 private:
  Mutator& m_mutator;
  size_t m_at = 0;
};

TEST(NmeaMutation, MutatedSentencesNeverBreakTheParser) {
  testsupport::ScopedProgramFolder folder;  // the refusals' log lines go there
  Mutator mutator(20260314);
  jGpsFixRecord record;
  int used = 0;
  for (int i = 0; i < kIterations; ++i) {
    const std::string& seed =
        Seeds()[static_cast<size_t>(mutator.Below(static_cast<int>(Seeds().size())))];
    const std::string sentence = mutator.Mutate(seed);
    used += ParseSentence(sentence, record, static_cast<uint32_t>(i));
    ExpectSaneRecord(record.Snapshot());
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "after: " << sentence;
      return;
    }
  }
  EXPECT_GT(used, 0);  // the loop reached the field parsers
}

TEST(NmeaMutation, MutatedStreamsNeverBreakTheReader) {
  testsupport::ScopedProgramFolder folder;  // the refusals' log lines go there
  Mutator mutator(7);
  ChunkedHost host(mutator);
  for (int i = 0; i < kIterations / 10; ++i) {
    const int n = 1 + mutator.Below(6);
    for (int k = 0; k < n; ++k) {
      host.stream += mutator.Mutate(
          Seeds()[static_cast<size_t>(mutator.Below(static_cast<int>(Seeds().size())))]);
      if (mutator.Below(4) != 0) host.stream += "\r\n";
    }
  }
  jNmeaReader reader(host);
  reader.OnReaderStart();
  for (int pass = 0; !host.Drained() && pass < 10 * kIterations; ++pass) {
    reader.ReadNmea();
    ExpectSaneRecord(reader.Record().Snapshot());
    ASSERT_LT(reader.SentencePosition(), kSentenceBufferChars);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_TRUE(host.Drained());
}

}  // namespace
