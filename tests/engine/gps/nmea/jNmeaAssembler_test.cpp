/*
 * Tests jNmeaAssembler, which takes the byte stream in pieces of any size through Feed and hands
 * each complete sentence, from its '$' up to but not including a CR or LF, to a jNmeaSentenceSink.
 * Collect stores what arrives and Assemble runs a fresh assembler over a list of pieces, so each
 * test compares sentence lists. The cases cover the line-end forms, bytes outside any sentence,
 * the limit kSentenceBufferChars and independence from where reads are cut.
 */
#include "engine/gps/nmea/jNmeaAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gps/nmea/jNmeaRefusal.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

class Collect : public jNmeaSentenceSink {
 public:
  void OnSentence(std::string_view sentence) override { sentences.emplace_back(sentence); }
  std::vector<std::string> sentences;
};

std::vector<std::string> Assemble(const std::vector<std::string>& pieces) {
  jNmeaAssembler assembler;
  Collect sink;
  for (const std::string& piece : pieces) assembler.Feed(piece, sink);
  return sink.sentences;
}

TEST(NmeaAssembler, CutsSentencesAtLineEnds) {
  struct Case {
    const char* label;
    std::string stream;
    std::vector<std::string> sentences;
  };
  // The x's alone fill the whole buffer, so this sentence cannot fit; longest, a '$' and N-2
  // letters, is N-1 characters and is still delivered.
  const std::string overlong = "$GPTXT," + std::string(kSentenceBufferChars, 'x');
  const std::string longest = "$" + std::string(kSentenceBufferChars - 2, 'y');
  const Case cases[] = {
      {"CR LF", "$GPA*1\r\n$GPB*2\r\n", {"$GPA*1", "$GPB*2"}},
      {"LF only", "$GPA*1\n$GPB*2\n", {"$GPA*1", "$GPB*2"}},
      {"CR only", "$GPA*1\r$GPB*2\r", {"$GPA*1", "$GPB*2"}},
      {"bytes outside a sentence are skipped", "noise\r\n# comment\n$GPA*1\r\nmore", {"$GPA*1"}},
      {"a dollar restarts", "$GPRMC,12$GPA*1\r\n", {"$GPA*1"}},
      {"an open sentence waits for its end", "$GPA*1", {}},
      {"short", "$GP\r\n", {"$GP"}},
      {"a lone dollar", "$\r\n", {"$"}},
      {"empty lines", "\r\n\r\n\n", {}},
      {"too long is dropped, the next one comes", overlong + "\r\n$GPA*1\r\n", {"$GPA*1"}},
      {"the longest that fits", longest + "\r\n", {longest}},
      {"NUL and high bytes are kept",
       std::string("$G\0\xFF*\r\n", 7),
       {std::string("$G\0\xFF*", 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Assemble({c.stream}), c.sentences);
  }
}

TEST(NmeaAssembler, SplitAtEveryReadBoundaryGivesTheSameSentences) {
  const std::string stream = "xx\r\n" + testsupport::RmcSentence({}) + "\r\n" +
                             testsupport::GgaSentence({}) + "\n$GPGSV,1,1,00*79\r\n$GP";
  const std::vector<std::string> whole = Assemble({stream});
  ASSERT_EQ(whole.size(), 3u);
  // The stream ends in an open "$GP" that is never delivered, so every single cut must still give
  // the same three sentences.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(Assemble({stream.substr(0, cut), stream.substr(cut)}), whole);
  }
  // Two cuts at once: every pair of boundaries in the first sentence and the second.
  for (size_t first = 0; first < 60; first += 3) {
    for (size_t second = first; second <= stream.size(); second += 5) {
      EXPECT_EQ(Assemble({stream.substr(0, first), stream.substr(first, second - first),
                          stream.substr(second)}),
                whole);
    }
  }
  std::vector<std::string> bytes;
  // One Feed per byte, the finest split possible.
  for (const char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(Assemble(bytes), whole);
}

TEST(NmeaAssembler, GarbageNeverGrowsTheOpenSentence) {
  jNmeaAssembler assembler;
  Collect sink;
  std::string garbage = "$";
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>('A' + i % 26);
  assembler.Feed(garbage, sink);
  EXPECT_TRUE(sink.sentences.empty());
  EXPECT_EQ(assembler.Position(), 0);  // dropped at the buffer's end, nothing open
  assembler.Feed("\r\n$GPA*1\r\n", sink);
  EXPECT_EQ(sink.sentences, std::vector<std::string>{"$GPA*1"});
}

// A sentence without its line end is dropped as too long, named with how far it got; the next
// one comes through.
TEST(NmeaAssembler, AnOverlongSentenceIsRefusedAsTooLong) {
  testsupport::ScopedProgramFolder folder;  // the refusal's log line goes there
  // jLastRefusal keeps the last refusal, so one left by an earlier test is cleared first.
  jClearRefusal<jNmeaRefusal>();
  jNmeaAssembler assembler;
  Collect sink;
  assembler.Feed("$GPTXT," + std::string(kSentenceBufferChars, 'x') + "\r\n$GPA*1\r\n", sink);
  EXPECT_EQ(sink.sentences, std::vector<std::string>{"$GPA*1"});
  EXPECT_EQ(jLastRefusal<jNmeaRefusal>().kind, jNmeaRefusal::kTooLong);
  // Expects N+1 and N-1, where N-1 is the length of the longest sentence the first test shows
  // still fits.
  EXPECT_EQ(jLastRefusal<jNmeaRefusal>().Values(),
            (std::vector<int64_t>{kSentenceBufferChars + 1, kSentenceBufferChars - 1}));
}

}  // namespace
