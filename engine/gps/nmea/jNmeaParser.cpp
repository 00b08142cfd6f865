#include "engine/gps/nmea/jNmeaParser.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaHost.h"
#include "engine/gps/nmea/jNmeaRefusal.h"

namespace {

// Largest hhmmss.sss a receiver sends (a leap second included), and largest ddmmyy.
constexpr double kMaxTimeField = 235960.999;
constexpr double kMaxDateField = 311299.0;
constexpr double kMaxCourseDeg = 360.0;
// Past this many hexadecimal digits the checksum cannot match any more; reading stops there.
constexpr int kMaxChecksumDigits = 8;
// The fields an "RMC" (up to the date) and a "GGA" (up to the dilution) must have.
constexpr int64_t kRmcFields = 9;
constexpr int64_t kGgaFields = 8;
// The field numbers refusals name.
constexpr int kRmcTimeField = 1;
constexpr int kRmcLatitudeField = 3;
constexpr int kRmcSpeedField = 7;
constexpr int kRmcCourseField = 8;
constexpr int kRmcDateField = 9;
constexpr int kGgaLatitudeField = 2;
constexpr int kGgaQualityField = 6;
constexpr int kGgaSatellitesField = 7;
constexpr int kGgaDilutionField = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ddmm.mmmm (or dddmm.mmmm) as radians: the whole part of value / 100 is degrees, the rest
// minutes.
double NmeaAngleToRadians(double value) {
  const double hundreds = value * 0.01;
  const double degrees = std::trunc(hundreds);
  const double fraction = hundreds - degrees;
  return degrees * kRadiansPerDegree + fraction * 5.0 * kPi / 540.0;
}

jNmeaType TypeOf(char a, char b, char c) {
  if (a == 'R' && b == 'M' && c == 'C') return jNmeaType::kRmc;
  if (a == 'G' && b == 'G' && c == 'A') return jNmeaType::kGga;
  if (a == 'G' && b == 'S' && c == 'A') return jNmeaType::kGsa;
  if (a == 'G' && b == 'S' && c == 'V') return jNmeaType::kGsv;
  return jNmeaType::kOther;
}

int64_t Thousandths(double value) {
  constexpr double kLimit = 9.0e15;  // well inside int64_t
  const double scaled = std::round(value * 1000.0);
  if (!(scaled > -kLimit)) return static_cast<int64_t>(-kLimit);
  if (!(scaled < kLimit)) return static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(scaled);
}

// Reads the number of the given field; text after the number (which stands as read, the
// receiver's way) is refused as a bad number.
double ReadNumberField(jNmeaCursor& cursor, int field) {
  const double value = cursor.ReadNumber();
  if (!cursor.AtFieldEnd()) jRefuse(jNmeaRefusal::kBadNumber, field);
  return value;
}

int64_t FieldCount(std::string_view fields) {
  int64_t count = 0;
  for (const char c : fields) count += c == ',' ? 1 : 0;
  return count;
}

// The sentence's checksum as stated and as its characters give it; false when it states none.
bool ReadChecksum(std::string_view sentence, unsigned* stated, unsigned* sum) {
  *stated = 0;
  *sum = 0;
  if (sentence.empty() || sentence[0] != '$') return false;
  const size_t star = sentence.find('*');
  if (star == std::string_view::npos) return false;
  for (size_t i = 1; i < star; ++i) *sum ^= static_cast<unsigned char>(sentence[i]);
  int digits = 0;
  for (size_t i = star + 1; i < sentence.size() && digits < kMaxChecksumDigits; ++i, ++digits) {
    const int value = HexValue(sentence[i]);
    if (value < 0) break;
    *stated = *stated * 16 + static_cast<unsigned>(value);
  }
  return digits > 0;
}

// The text of a sentence between its type and "*".
std::string_view FieldsOf(std::string_view sentence) {
  constexpr size_t kTypeEnd = 6;  // "$ttTTT"
  const size_t star = sentence.find('*');
  const size_t end = star == std::string_view::npos ? sentence.size() : star;
  if (end <= kTypeEnd) return {};
  return sentence.substr(kTypeEnd, end - kTypeEnd);
}

}  // namespace

jNmeaType NmeaSentenceType(std::string_view sentence) {
  if (sentence.size() < 6 || sentence[0] != '$') return jNmeaType::kOther;
  return TypeOf(sentence[3], sentence[4], sentence[5]);
}

bool NmeaChecksumOk(std::string_view sentence) {
  unsigned stated = 0;
  unsigned sum = 0;
  return ReadChecksum(sentence, &stated, &sum) && stated == sum;
}

bool jNmeaCursor::NextField() {
  if (pos >= text.size()) return false;
  const size_t comma = text.find(',', pos);
  if (comma == std::string_view::npos) return false;
  pos = comma + 1;
  return true;
}

double jNmeaCursor::ReadNumber() {
  size_t p = pos;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  const size_t start = p;
  size_t digits = 0;
  while (p < text.size() && IsDigit(text[p])) ++p, ++digits;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && IsDigit(text[p])) ++p, ++digits;
  }
  if (digits == 0) return 0.0;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data() + start, text.data() + p, value, std::chars_format::fixed);
  if (error != std::errc()) return 0.0;
  pos = static_cast<size_t>(end - text.data());
  return negative ? -value : value;
}

bool ParseNmeaCoord(jNmeaCursor& cursor, jNmeaCoord* out, int latitudeField) {
  *out = jNmeaCoord{};
  const double latitudeRead = ReadNumberField(cursor, latitudeField);
  double latitude = NmeaAngleToRadians(latitudeRead);
  if (!cursor.NextField()) return false;
  const char latitudeLetter = cursor.Letter();
  if (!cursor.NextField()) return false;
  const double longitudeRead = ReadNumberField(cursor, latitudeField + 2);
  double longitude = NmeaAngleToRadians(longitudeRead);
  if (!cursor.NextField()) return false;
  const char longitudeLetter = cursor.Letter();

  if (latitudeLetter == 'S') latitude = -latitude;
  if (longitudeLetter == 'W') longitude = -longitude;
  out->latitude = latitude;
  out->longitude = longitude;
  // A position off the globe is garbage that happened to pass the checksum.
  constexpr double kSlack = 1e-12;
  const bool latitudeOk = std::fabs(latitude) <= kPi / 2 + kSlack;
  const bool longitudeOk = std::fabs(longitude) <= kPi + kSlack;
  out->valid = (latitudeLetter == 'N' || latitudeLetter == 'S') &&
               (longitudeLetter == 'E' || longitudeLetter == 'W') && latitudeOk && longitudeOk;
  // An empty letter is a receiver without a position; any other is a fault.
  if (latitudeLetter != '\0' && latitudeLetter != ',' && latitudeLetter != 'N' &&
      latitudeLetter != 'S') {
    jRefuse(jNmeaRefusal::kBadHemisphere, latitudeField + 1,
            static_cast<unsigned char>(latitudeLetter));
  } else if (longitudeLetter != '\0' && longitudeLetter != ',' && longitudeLetter != 'E' &&
             longitudeLetter != 'W') {
    jRefuse(jNmeaRefusal::kBadHemisphere, latitudeField + 3,
            static_cast<unsigned char>(longitudeLetter));
  } else if (!latitudeOk) {
    jRefuse(jNmeaRefusal::kOutOfRange, latitudeField, Thousandths(latitudeRead));
  } else if (!longitudeOk) {
    jRefuse(jNmeaRefusal::kOutOfRange, latitudeField + 2, Thousandths(longitudeRead));
  }
  return true;
}

jFieldParse ParseRmc(std::string_view fields, jRmcFields* out) {
  *out = jRmcFields{};
  const auto missing = [fields] {
    jRefuse(jNmeaRefusal::kTooFewFields, FieldCount(fields), kRmcFields);
    return jFieldParse::kMissingComma;
  };
  jNmeaCursor cursor{fields, 0};
  if (!cursor.NextField()) return missing();
  const double time = ReadNumberField(cursor, kRmcTimeField);
  if (time >= 0.0 && time <= kMaxTimeField) {
    out->timeMs = static_cast<int32_t>(time * 1000.0 + 0.5);
  } else {
    jRefuse(jNmeaRefusal::kOutOfRange, kRmcTimeField, Thousandths(time));
  }
  if (!cursor.NextField()) return missing();
  out->status = cursor.Letter();
  if (!cursor.NextField()) return missing();
  if (!ParseNmeaCoord(cursor, &out->position, kRmcLatitudeField)) return missing();
  if (!cursor.NextField()) return missing();
  out->speedKnots = ReadNumberField(cursor, kRmcSpeedField);
  if (!cursor.NextField()) return missing();
  out->courseDeg = ReadNumberField(cursor, kRmcCourseField);
  if (!cursor.NextField()) return missing();
  const double date = ReadNumberField(cursor, kRmcDateField);
  if (date >= 0.0 && date <= kMaxDateField) {
    out->date = static_cast<int32_t>(date);
  } else {
    jRefuse(jNmeaRefusal::kOutOfRange, kRmcDateField, Thousandths(date));
  }
  return out->position.valid && out->status != 'V' ? jFieldParse::kValid
                                                   : jFieldParse::kInvalidPosition;
}

jFieldParse ParseGga(std::string_view fields, jGgaFields* out) {
  *out = jGgaFields{};
  const auto missing = [fields] {
    jRefuse(jNmeaRefusal::kTooFewFields, FieldCount(fields), kGgaFields);
    return jFieldParse::kMissingComma;
  };
  jNmeaCursor cursor{fields, 0};
  if (!cursor.NextField()) return missing();  // time, not used
  if (!cursor.NextField()) return missing();
  if (!ParseNmeaCoord(cursor, &out->position, kGgaLatitudeField)) return missing();
  if (!cursor.NextField()) return missing();
  const double quality = ReadNumberField(cursor, kGgaQualityField);
  out->quality = quality >= 1.0 && quality <= 9.0 ? static_cast<int32_t>(quality) : 0;
  if (!cursor.NextField()) return missing();
  // Some receivers flag a stale position with a fix quality but no satellite in use: that is
  // no fix either. An empty satellite field says nothing.
  const size_t satellitesAt = cursor.pos;
  const double satellites = ReadNumberField(cursor, kGgaSatellitesField);
  if (cursor.pos != satellitesAt && satellites == 0.0) out->quality = 0;
  if (!cursor.NextField()) return missing();
  out->dilution = ReadNumberField(cursor, kGgaDilutionField);
  return out->position.valid && out->quality != 0 ? jFieldParse::kValid
                                                  : jFieldParse::kInvalidPosition;
}

int ParseSentence(std::string_view sentence, jGpsFixRecord& record, uint32_t tickMs,
                  jNmeaHost* host) {
  jClearRefusal<jNmeaRefusal>();
  constexpr size_t kHeaderChars = 6;  // "$ttTTT"
  if (sentence.size() < kHeaderChars || sentence[0] != '$') {
    NmeaRefuse(jNmeaRefusal::kNoHeader, tickMs, sentence, sentence.size());
    return 0;
  }
  const jNmeaType type = NmeaSentenceType(sentence);
  if (type != jNmeaType::kRmc && type != jNmeaType::kGga) return 0;
  const std::string_view whole = sentence;
  sentence = sentence.substr(0, kKeptSentenceChars);
  unsigned stated = 0;
  unsigned sum = 0;
  if (!ReadChecksum(sentence, &stated, &sum)) {
    if (whole.size() > sentence.size()) {
      NmeaRefuse(jNmeaRefusal::kTooLong, tickMs, whole, whole.size(), kKeptSentenceChars);
    } else {
      NmeaRefuse(jNmeaRefusal::kNoChecksum, tickMs, sentence);
    }
    return 0;
  }
  if (stated != sum) {
    NmeaRefuse(jNmeaRefusal::kBadChecksum, tickMs, sentence, stated, sum);
    return 0;
  }
  const std::string_view fields = FieldsOf(sentence);

  if (type == jNmeaType::kRmc) {
    jRmcFields rmc;
    const jFieldParse parsed = ParseRmc(fields, &rmc);
    // A checksummed sentence can still carry numbers no receiver means: refuse it whole.
    if (rmc.speedKnots < 0.0) {
      NmeaRefuse(jNmeaRefusal::kOutOfRange, tickMs, sentence, kRmcSpeedField,
                 Thousandths(rmc.speedKnots));
      return 0;
    }
    if (rmc.courseDeg < 0.0 || rmc.courseDeg > kMaxCourseDeg) {
      NmeaRefuse(jNmeaRefusal::kOutOfRange, tickMs, sentence, kRmcCourseField,
                 Thousandths(rmc.courseDeg));
      return 0;
    }
    NmeaLogRecordedRefusal(tickMs, sentence);
    // A receiver without a fix sends dates of its own (cold start, 1980): only a fix's date
    // may set the clock.
    if (parsed == jFieldParse::kValid && rmc.date != 0 && host != nullptr) {
      host->SetSystemClock(rmc.date, rmc.timeMs);
    }
    record.Update([&](jGpsFix& fix) {
      if (rmc.date != 0) {
        fix.utcDate = rmc.date;
        fix.utcTimeMs = rmc.timeMs;
      }
      if (parsed != jFieldParse::kValid) {
        // The receiver saying 'V' has lost the fix; the last position stays for the no-fix
        // marker. A sentence merely cut or garbled does not undo a fix; before any, it means no
        // fix.
        if (rmc.status == 'V' || fix.hadFix == 0) fix.SetFixState(kFixStateNoFix);
        return;
      }
      fix.SetFix(rmc.position.latitude, rmc.position.longitude, rmc.speedKnots * kMpsPerKnot,
                 rmc.courseDeg, tickMs);
      if (fix.fixState < 0.0) fix.SetFixState(kFixStateUnknownPrecision);
      fix.hadFix = 1;
    });
    return 1;
  }

  jGgaFields gga;
  const jFieldParse parsed = ParseGga(fields, &gga);
  NmeaLogRecordedRefusal(tickMs, sentence);
  if (parsed != jFieldParse::kValid) {
    record.SetFixState(kFixStateNoFix);
    return 1;
  }
  if (!(gga.dilution > 0.0 && gga.dilution <= kMaxUsableDilution)) {
    // Not a fault of the sentence: the receiver says its fix is too poor to use.
    return 0;
  }
  record.Update([&](jGpsFix& fix) {
    fix.SetFixState(gga.dilution);
    fix.SetFixPosition(gga.position.latitude, gga.position.longitude);
    fix.hadFix = 1;
  });
  return 1;
}
