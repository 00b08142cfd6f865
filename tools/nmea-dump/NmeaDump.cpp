/*
 * Runs a byte capture through jNmeaAssembler, with this object as the sink that receives each
 * collected sentence. RMC and GGA sentences are parsed into one jGpsFixRecord that persists across
 * Feed calls, so each line shows the record after every sentence so far. m_out points at the
 * caller's string only while Feed runs.
 */
#include "tools/nmea-dump/NmeaDump.h"

#include <cstdio>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "tools/common/JsonText.h"

namespace {

// Ticks are not part of the output; each sentence stands for one second of the receiver.
constexpr uint32_t kTicksPerSentenceMs = 1000;

// Text longer than 63 characters would be cut by snprintf.
void AppendFormat(std::string& out, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

// A date of 0 means no dated RMC has been seen yet.
void AppendTime(std::string& out, int32_t date, int32_t timeMs) {
  if (date == 0) {
    out += "null";
    return;
  }
  const jGpsUtc utc = SplitGpsUtc(date, timeMs);
  char text[64];
  std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", utc.year, utc.month,
                utc.day, utc.hour, utc.minute, utc.second, utc.millisecond);
  out += text;
}

}  // namespace

std::string FormatNmeaDumpLine(std::string_view sentence, int used, const jGpsFix& fix) {
  std::string line = "{\"type\":";
  // The three type letters after "$" and the two-letter talker: "$GPRMC" gives "RMC". Anything
  // shorter than 6 bytes gives an empty type.
  toolcommon::AppendJsonString(line,
                               sentence.size() >= 6 ? sentence.substr(3, 3) : std::string_view{});
  line += ",\"sentence\":";
  toolcommon::AppendJsonString(line, sentence);
  line += used != 0 ? ",\"used\":1,\"time\":" : ",\"used\":0,\"time\":";
  AppendTime(line, fix.utcDate, fix.utcTimeMs);
  // The record holds radians.
  AppendFormat(line, ",\"lat\":%.9f", fix.latitude * kDegreesPerRadian);
  AppendFormat(line, ",\"lon\":%.9f", fix.longitude * kDegreesPerRadian);
  AppendFormat(line, ",\"speed\":%.6f", fix.speedMps);
  if (fix.HasCourse()) {
    AppendFormat(line, ",\"course\":%.6f", fix.courseDeg);
  } else {
    line += ",\"course\":null";
  }
  AppendFormat(line, ",\"state\":%.9g", fix.fixState);
  line += fix.HasFix() ? ",\"fix\":true}" : ",\"fix\":false}";
  return line;
}

void NmeaDump::Feed(std::string_view bytes, std::string& out) {
  m_out = &out;
  m_assembler.Feed(bytes, *this);
  m_out = nullptr;
}

void NmeaDump::OnSentence(std::string_view sentence) {
  const jNmeaType type = NmeaSentenceType(sentence);
  if (type != jNmeaType::kRmc && type != jNmeaType::kGga) return;
  ++m_taken;
  // A made-up clock: the third sentence taken is parsed at 3000 ms.
  const int used = ParseSentence(sentence, m_record, m_taken * kTicksPerSentenceMs);
  *m_out += FormatNmeaDumpLine(sentence, used, m_record.Snapshot());
  *m_out += '\n';
}
