// NMEA 0183 sentences into the GPS fix record.
//
// A sentence is "$", a two-letter talker (any: "GP", "GN", "GL", "GB"...), a three-letter type,
// comma-separated fields, "*" and a hexadecimal checksum of the characters between "$" and "*".
// Only "RMC" (position, speed, course, UTC date and time) and "GGA" (position and horizontal
// dilution of precision) change the record; the sentence collection also recognises "GSA" and
// "GSV" as signs that the receiver talks.
//
// Fields are read the receiver's way: the next field starts after the next comma from where the
// previous number ended, a number is a plain decimal ([+-]digits[.digits]) and an empty field
// reads as 0. Every read is bounded by the sentence as given; nothing reads past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class jGpsFixRecord;
class jNmeaHost;

// A sentence is parsed from its first kKeptSentenceChars characters (longer ones lose their
// checksum and are refused as too long).
inline constexpr size_t kKeptSentenceChars = 127;
// "GGA" dilutions above this (or not above 0) are not a usable fix.
inline constexpr double kMaxUsableDilution = 50.0;

enum class jNmeaType { kOther, kRmc, kGga, kGsa, kGsv };

// The type of a sentence by the three characters after "$" and the talker; kOther for anything
// shorter than "$ttTTT" or not starting with "$".
jNmeaType NmeaSentenceType(std::string_view sentence);

// The XOR of the characters after "$" up to the first "*" equals the hexadecimal number after
// that "*". A sentence without "*" or without a digit after it fails.
bool NmeaChecksumOk(std::string_view sentence);

// How far a field parser got.
enum class jFieldParse {
  kMissingComma,     // a field the sentence type must have is missing
  kInvalidPosition,  // all fields there, but the position (or the fix) is not valid
  kValid,
};

// A place in the fields of one sentence (the text after the type, up to "*").
struct jNmeaCursor {
  std::string_view text;
  size_t pos = 0;

  // Moves past the next comma from pos; false (pos unchanged) when there is none.
  bool NextField();
  // Reads a decimal number at pos and moves past it; an empty or non-numeric field reads 0 and
  // leaves pos where it was.
  double ReadNumber();
  // The character at pos, 0 at the end; pos is not moved.
  char Letter() const { return pos < text.size() ? text[pos] : '\0'; }
  // Whether pos is at the end of its field (a comma or the end of the text).
  bool AtFieldEnd() const { return pos >= text.size() || text[pos] == ','; }
};

struct jNmeaCoord {
  double latitude = 0.0;   // radians
  double longitude = 0.0;  // radians
  bool valid = false;      // hemisphere letters N/S and E/W, and within +-90 and +-180 degrees
};

// Reads ddmm.mmmm, N|S, dddmm.mmmm, E|W starting at the latitude field (cursor just past its
// comma). The values are stored whatever the letters; on return the cursor stands at the
// longitude's letter. False when a comma is missing. A letter other than the hemispheres' (an
// empty field is none), a position off the globe or text after a number is recorded as a
// refusal (jNmeaRefusal.h) naming fields from latitudeField, the latitude's number.
bool ParseNmeaCoord(jNmeaCursor& cursor, jNmeaCoord* out, int latitudeField = 1);

struct jRmcFields {
  int32_t timeMs = 0;  // hhmmss.sss * 1000, rounded; 0 when absent or out of range
  char status = '\0';  // 'A' valid, 'V' warning
  jNmeaCoord position;
  double speedKnots = 0.0;
  double courseDeg = 0.0;
  int32_t date = 0;  // ddmmyy as a decimal number; 0 when absent or out of range
};

// The fields of an "RMC" after its type (text starting at the comma after the type). Valid
// when every field is there, the position is valid and the status is not 'V'. A missing field,
// a number out of range (read as absent) or one followed by text is recorded as a refusal.
jFieldParse ParseRmc(std::string_view fields, jRmcFields* out);

struct jGgaFields {
  jNmeaCoord position;
  int32_t quality = 0;  // 1-9; 0 = no fix (also for a field that is no fix quality)
  double dilution = 0.0;
};

// The fields of a "GGA" after its type. Valid when every field up to the dilution is there,
// the position is valid and the fix quality is not 0. A satellite count of 0 makes the
// quality 0: no satellite in use is no fix, whatever the quality field says. Faults are recorded
// as ParseRmc's are.
jFieldParse ParseGga(std::string_view fields, jGgaFields* out);

// Parses one sentence (without "\r\n") into the record at tick time tickMs. Returns 1 when the
// sentence was used, also when it reported no fix; 0 when it was ignored (not "RMC" or "GGA",
// bad checksum, unusable dilution). An "RMC" with a date sets the record's UTC and asks the
// host (when given) to set the system clock. The changes of one sentence are published at once.
// jLastRefusal<jNmeaRefusal>() then tells what of this sentence was refused (kNone when
// nothing was; a sentence whose position was refused may still count as used, saying no fix),
// and the refusal is logged within the limit of jNmeaRefusal.h.
int ParseSentence(std::string_view sentence, jGpsFixRecord& record, uint32_t tickMs,
                  jNmeaHost* host = nullptr);
