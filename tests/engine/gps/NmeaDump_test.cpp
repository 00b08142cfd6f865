// The five receiver captures through nmea-dump's code, against a mature decoder's output for
// the same bytes. The reference (.chk) echoes every sentence and, after most of them, the fix
// it made ("TPV"). Each "RMC" or "GGA" is checked against the TPV that follows it before the
// next sentence, on what that TPV carries: fix or no fix (mode 1), position within 1e-6
// degrees, and for "RMC" (which carries them) time, speed and course. After a "GGA" the
// reference's time comes from the earlier "RMC" and its speed from the movement between fixes,
// neither of which the navigator takes from a "GGA".
#include "tools/nmea-dump/NmeaDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDataDir = std::string(ORTNAV_TESTDATA_DIR) + "/nmea/";

// A JSON value of a flat object: text for strings (unescaped only as far as these files need),
// number for numbers, kind for the rest. Nested objects and arrays are skipped.
struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString } kind = kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;
};
using JsonObject = std::map<std::string, JsonValue>;

class FlatJsonReader {
 public:
  explicit FlatJsonReader(const std::string& text) : m_text(text) {}

  bool Read(JsonObject* out) {
    Skip();
    if (!Eat('{')) return false;
    Skip();
    if (Eat('}')) return true;
    for (;;) {
      std::string key;
      Skip();
      if (!ReadString(&key)) return false;
      Skip();
      if (!Eat(':')) return false;
      Skip();
      JsonValue value;
      if (!ReadValue(&value)) return false;
      (*out)[key] = value;
      Skip();
      if (Eat('}')) return true;
      if (!Eat(',')) return false;
    }
  }

 private:
  void Skip() {
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
      ++m_pos;
    }
  }
  bool Eat(char c) {
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  bool ReadString(std::string* out) {
    if (!Eat('"')) return false;
    while (m_pos < m_text.size() && m_text[m_pos] != '"') {
      if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size()) {
        const char escaped = m_text[++m_pos];
        if (escaped == 'u' && m_pos + 4 < m_text.size()) {
          *out += static_cast<char>(std::stoi(m_text.substr(m_pos + 1, 4), nullptr, 16));
          m_pos += 4;
        } else {
          *out += escaped;
        }
        ++m_pos;
        continue;
      }
      *out += m_text[m_pos++];
    }
    return Eat('"');
  }
  bool SkipNested() {
    int depth = 0;
    do {
      if (m_pos >= m_text.size()) return false;
      const char c = m_text[m_pos];
      if (c == '"') {
        std::string ignored;
        if (!ReadString(&ignored)) return false;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      ++m_pos;
    } while (depth > 0);
    return true;
  }
  bool ReadValue(JsonValue* out) {
    if (m_pos >= m_text.size()) return false;
    const char c = m_text[m_pos];
    if (c == '"') {
      out->kind = JsonValue::kString;
      return ReadString(&out->text);
    }
    if (c == '{' || c == '[') return SkipNested();
    if (m_text.compare(m_pos, 4, "null") == 0) {
      m_pos += 4;
      return true;
    }
    if (m_text.compare(m_pos, 4, "true") == 0 || m_text.compare(m_pos, 5, "false") == 0) {
      out->kind = JsonValue::kBool;
      out->boolean = c == 't';
      m_pos += out->boolean ? 4 : 5;
      return true;
    }
    size_t used = 0;
    out->kind = JsonValue::kNumber;
    out->number = std::stod(m_text.substr(m_pos, 40), &used);
    m_pos += used;
    return used > 0;
  }

  const std::string& m_text;
  size_t m_pos = 0;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsFixSentence(const std::string& line) {
  return line.size() > 6 && line[0] == '$' &&
         (line.compare(3, 3, "RMC") == 0 || line.compare(3, 3, "GGA") == 0);
}

struct Comparison {
  int sentences = 0;  // "RMC" and "GGA" in the reference
  int checked = 0;    // of them followed by a TPV
};

// Runs the capture through the dump in pieces of chunkBytes and checks it against the reference.
Comparison CompareCapture(const std::string& name, size_t chunkBytes) {
  SCOPED_TRACE(name);
  Comparison result;
  const std::string capture = ReadWholeFile(kDataDir + name);
  EXPECT_FALSE(capture.empty()) << "missing capture " << name;
  NmeaDump dump;
  std::string dumped;
  for (size_t at = 0; at < capture.size(); at += chunkBytes) {
    dump.Feed(std::string_view(capture).substr(at, chunkBytes), dumped);
  }
  std::vector<JsonObject> ours;
  for (const std::string& line : SplitLines(dumped)) {
    JsonObject object;
    EXPECT_TRUE(FlatJsonReader(line).Read(&object)) << line;
    ours.push_back(object);
  }

  const std::vector<std::string> reference = SplitLines(ReadWholeFile(kDataDir + name + ".chk"));
  size_t next = 0;  // our next line
  for (size_t i = 0; i < reference.size(); ++i) {
    if (!IsFixSentence(reference[i])) continue;
    ++result.sentences;
    // Our line for this sentence: the dump also lists "sentences" cut from the capture's
    // comment lines, which the reference never saw.
    while (next < ours.size() && ours[next]["sentence"].text != reference[i]) ++next;
    if (next == ours.size()) {
      ADD_FAILURE() << "no dump line for " << reference[i];
      return result;
    }
    JsonObject& mine = ours[next++];
    JsonObject tpv;
    for (size_t j = i + 1; j < reference.size() && reference[j][0] != '$'; ++j) {
      if (reference[j].find("\"class\":\"TPV\"") != std::string::npos) {
        EXPECT_TRUE(FlatJsonReader(reference[j]).Read(&tpv)) << reference[j];
        break;
      }
    }
    if (tpv.empty()) continue;
    ++result.checked;
    SCOPED_TRACE(reference[i]);
    const bool referenceFix = tpv["mode"].number >= 2;
    EXPECT_EQ(mine["fix"].boolean, referenceFix);
    if (referenceFix && tpv.count("lat") != 0) {
      EXPECT_NEAR(mine["lat"].number, tpv["lat"].number, 1e-6);
      EXPECT_NEAR(mine["lon"].number, tpv["lon"].number, 1e-6);
    }
    if (reference[i].compare(3, 3, "RMC") != 0 || !referenceFix) continue;
    if (tpv.count("time") != 0) {
      EXPECT_EQ(mine["time"].text, tpv["time"].text);
    }
    if (tpv.count("speed") != 0) {
      EXPECT_NEAR(mine["speed"].number, tpv["speed"].number, 5.1e-4);  // printed to 1e-3
    }
    if (tpv.count("track") != 0) {
      EXPECT_EQ(mine["course"].kind, JsonValue::kNumber);
      EXPECT_NEAR(mine["course"].number, tpv["track"].number, 5.1e-5);  // printed to 1e-4
    }
  }
  return result;
}

struct CaptureCase {
  const char* name;
  int checked;  // the reference follows this many of its fixes with a TPV
};

constexpr CaptureCase kCaptures[] = {
    {"bu353s4.log", 26},
    {"haicom-305N.log", 146},
    // Reports once per cycle, after a sentence the navigator does not parse (GLL).
    {"neo-m8n.log", 0},
    {"nmea-rtk.log", 123},
    {"quectel.log", 67},
};

TEST(NmeaDumpReference, CapturesAgreeWithReferenceDecoder) {
  for (const CaptureCase& capture : kCaptures) {
    const Comparison result = CompareCapture(capture.name, 64 * 1024);
    EXPECT_GT(result.sentences, 0) << capture.name;
    EXPECT_EQ(result.checked, capture.checked) << capture.name;
  }
}

TEST(NmeaDumpReference, ReadBoundariesDoNotChangeTheOutput) {
  // The same capture fed in pieces of 1, 7 and 500 bytes dumps the same lines.
  const std::string capture = ReadWholeFile(kDataDir + "quectel.log");
  std::string whole;
  NmeaDump().Feed(capture, whole);
  ASSERT_FALSE(whole.empty());
  for (const size_t chunk : {size_t{1}, size_t{7}, size_t{500}}) {
    NmeaDump dump;
    std::string pieces;
    for (size_t at = 0; at < capture.size(); at += chunk) {
      dump.Feed(std::string_view(capture).substr(at, chunk), pieces);
    }
    EXPECT_EQ(pieces, whole) << "chunk " << chunk;
  }
}

TEST(NmeaDumpFormat, EscapesTheSentenceAndWritesUnsetValuesAsNull) {
  jGpsFix fix;
  const std::string line = FormatNmeaDumpLine("$GPRMC,\"\\\x01\xE9", 0, fix);
  EXPECT_EQ(line,
            "{\"type\":\"RMC\",\"sentence\":\"$GPRMC,\\\"\\\\\\u0001\\u00e9\",\"used\":0,"
            "\"time\":null,\"lat\":0.000000000,\"lon\":0.000000000,\"speed\":0.000000,"
            "\"course\":null,\"state\":-3,\"fix\":false}");
}

TEST(NmeaDumpFormat, WarningRmcAfterAValidOneIsNoFix) {
  const std::string capture =
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
      "$GPRMC,123520,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*77\r\n";
  NmeaDump dump;
  std::string dumped;
  dump.Feed(capture, dumped);
  const std::vector<std::string> lines = SplitLines(dumped);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"fix\":true}"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"fix\":false}"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"used\":1"), std::string::npos) << lines[1];
}

}  // namespace
