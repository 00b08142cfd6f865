/*
 * Turns the refusal last recorded on the calling thread into one error-log line, made of the
 * kind's name, its values described per kind, a quote of the sentence cut to 82 bytes, and a count
 * of the lines left out. Admit keeps, for each kind, whether it was logged, when it was logged,
 * and how many refusals it dropped since then. OfThread gives each thread its own table, so
 * threads never share or reset each other's limits.
 */
#include "engine/gps/nmea/jNmeaRefusal.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"

namespace {

// As much of a sentence as a log line quotes.
constexpr size_t kQuotedSentenceBytes = 82;

// What the kind's values say, after its name.
void DescribeValues(const jRefusal<jNmeaRefusal>& refusal, char* out, size_t size) {
  // Values past the recorded count read as 0, so a refusal recorded with fewer values still
  // formats.
  const auto value = [&refusal](size_t i) { return i < refusal.count ? refusal.values[i] : 0; };
  switch (refusal.kind) {
    case jNmeaRefusal::kNoHeader:
      std::snprintf(out, size, " (%" PRId64 " characters)", value(0));
      return;
    case jNmeaRefusal::kTooLong:
      std::snprintf(out, size, ": %" PRId64 " characters, at most %" PRId64 " are read", value(0),
                    value(1));
      return;
    case jNmeaRefusal::kBadChecksum:
      // Checksums print as at least two upper-case hexadecimal digits.
      std::snprintf(out, size, " %02" PRIX64 ", the characters give %02" PRIX64,
                    static_cast<uint64_t>(value(0)), static_cast<uint64_t>(value(1)));
      return;
    case jNmeaRefusal::kTooFewFields:
      std::snprintf(out, size, ": %" PRId64 " fields, %" PRId64 " needed", value(0), value(1));
      return;
    case jNmeaRefusal::kBadHemisphere: {
      const int64_t letter = value(1);
      // Only printable, non-space ASCII is shown; a code of 0 or a control byte prints as '?'.
      const char shown = letter > 0x20 && letter < 0x7F ? static_cast<char>(letter) : '?';
      std::snprintf(out, size, " '%c' in field %" PRId64, shown, value(0));
      return;
    }
    case jNmeaRefusal::kOutOfRange:
      // The thousandths go back to a decimal: 91500 prints as 91.500.
      std::snprintf(out, size, ": %.3f in field %" PRId64, static_cast<double>(value(1)) / 1000.0,
                    value(0));
      return;
    case jNmeaRefusal::kBadNumber: std::snprintf(out, size, " in field %" PRId64, value(0)); return;
    case jNmeaRefusal::kNone:
    case jNmeaRefusal::kNoChecksum:
    case jNmeaRefusal::kKindCount: break;
  }
  // Kinds without values get an empty suffix; the size check keeps a zero-size buffer untouched.
  if (size > 0) out[0] = '\0';
}

}  // namespace

const char* NmeaRefusalName(jNmeaRefusal kind) {
  switch (kind) {
    case jNmeaRefusal::kNone: return "none";
    case jNmeaRefusal::kNoHeader: return "no \"$\" and type";
    case jNmeaRefusal::kTooLong: return "too long";
    case jNmeaRefusal::kNoChecksum: return "no checksum";
    case jNmeaRefusal::kBadChecksum: return "bad checksum";
    case jNmeaRefusal::kTooFewFields: return "too few fields";
    case jNmeaRefusal::kBadHemisphere: return "bad hemisphere";
    case jNmeaRefusal::kOutOfRange: return "number out of range";
    case jNmeaRefusal::kBadNumber: return "not a number";
    case jNmeaRefusal::kKindCount: break;
  }
  // kKindCount and any value outside the enumeration are named "?".
  return "?";
}

bool jNmeaRefusalLog::Admit(jNmeaRefusal kind, uint32_t tickMs, uint32_t* leftOut) {
  const size_t index = static_cast<size_t>(kind);
  // kNone and out-of-range kinds are never logged, and *leftOut is not written for them.
  if (index == 0 || index >= static_cast<size_t>(jNmeaRefusal::kKindCount)) return false;
  Kind& k = m_kinds[index];
  // The first refusal of a kind always passes because logged starts false. A kind logged at 5000
  // is only counted at 12000 (7000 < 10000) and is logged again at 15000; the unsigned difference
  // also works across wraparound.
  if (k.logged && tickMs - k.lastMs < kRefusalLogIntervalMs) {
    // The counter stops at UINT32_MAX instead of wrapping to 0.
    if (k.leftOut < UINT32_MAX) ++k.leftOut;
    return false;
  }
  *leftOut = k.leftOut;
  // A logged line restarts the interval at tickMs and clears the count it has just reported.
  k = Kind{true, tickMs, 0};
  return true;
}

jNmeaRefusalLog& jNmeaRefusalLog::OfThread() {
  thread_local jNmeaRefusalLog log;
  return log;
}

void NmeaLogRecordedRefusal(uint32_t tickMs, std::string_view sentence) {
  const jRefusal<jNmeaRefusal>& refusal = jLastRefusal<jNmeaRefusal>();
  uint32_t leftOut = 0;
  // leftOut is meaningful only when Admit lets the line through.
  if (!jNmeaRefusalLog::OfThread().Admit(refusal.kind, tickMs, &leftOut)) return;
  char values[96];
  DescribeValues(refusal, values, sizeof(values));
  char more[64] = "";
  // The suffix appears only when refusals of this kind were dropped since its last line.
  if (leftOut != 0) {
    std::snprintf(more, sizeof(more), " (%" PRIu32 " more of this kind not logged)", leftOut);
  }
  const std::string quoted = jLogQuote(sentence, kQuotedSentenceBytes);
  jErrorLogDated("bad NMEA sentence: %s%s: \"%s\"%s", NmeaRefusalName(refusal.kind), values,
                 quoted.c_str(), more);
}
