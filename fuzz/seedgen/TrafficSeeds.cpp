// Seeds of the traffic client's readers: framed wire messages, the update download's replies
// and the version check's reply.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/seedgen/SeedWriter.h"
#include "tests/support/builders/UpdateOverlayWriter.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "tools/mapwriter/JamFileWriter.h"

namespace seedgen {

namespace {

using testsupport::Concat;
using testsupport::WireFrame;
using testsupport::WireU16;
using testsupport::WireU32;
using testsupport::WireI64;

// The same value is used as the time of every file package and of the report header.
constexpr int64_t kPackageTime = 1773480360;

// Copies byte for byte, with no change of encoding.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// One leading byte picks the message kind ahead of the frames; the seeds use 0 for file packages,
// 1 for the request, 2 for the report header and 3 for records.
std::string Kind(uint8_t kind, const std::vector<uint8_t>& frames) {
  return std::string(1, static_cast<char>(kind)) + Text(frames);
}

void WriteWire(SeedWriter& out) {
  // A jam file named City, version 3, with one default record.
  const std::vector<uint8_t> jam = Bytes(mapwriter::JamFileWriter().Name("City").Version(3).Record({}).Bytes());
  // Two framed packages: the jam file and a UTF-16LE text notice.
  out.Put("traffic_wire", "file-packages",
          Kind(0, Concat({WireFrame(testsupport::WireFilePackageBody(u"City.jam", kPackageTime, jam)),
                          WireFrame(testsupport::WireFilePackageBody(u"Notice", kPackageTime,
                                                                     testsupport::Utf16LeBytes(u"Road closed")))})));
  out.Put("traffic_wire", "request",
          Kind(1, WireFrame(testsupport::WireRequestBody(u"user", u"secret", 0x1A1F))));
  out.Put("traffic_wire", "report-header",
          Kind(2, WireFrame(Concat({testsupport::WireString(u"City"), WireU16(3), WireU16(9), WireI64(kPackageTime)}))));
  out.Put("traffic_wire", "report-records",
          Kind(3, WireFrame(Concat({WireU32(2), WireU32(1), WireU32(100), WireU32(0), WireU32(2),
                                    WireU32(160), WireU32(0)}))));
  // A narrow string (one byte per character) and the long length forms.
  out.Put("traffic_wire", "string-forms",
          Kind(2, WireFrame(Concat({{0xFF, 0x03, 0x00, 'a', 'b', 'c'}, WireU16(1), WireU16(2), WireI64(0)}))));
  // A length word of 0xFFFFFFFF with nothing after it.
  out.Put("traffic_wire", "huge-length", Kind(0, WireU32(0xFFFFFFFF)));
}

void WriteDownloads(SeedWriter& out) {
  const std::vector<uint8_t> jam = Bytes(mapwriter::JamFileWriter().Name("City").Version(3).Record({}).Bytes());
  const std::vector<uint8_t> update = Bytes(testsupport::UpdateOverlayWriter().Version(3).MapVersion(-1)
                                                .Speed(testsupport::UpdateSpeedWord(1, 50)).Bytes());
  const std::vector<uint8_t> loggedIn = {0x5A, 0x01, 0x00};  // the key, then the login reply
  // Each package is preceded by a 16-bit word, 3 for the two files and 4 for the notice, and the
  // reply ends with a lone 5.
  out.Put("traffic_download", "files-and-notice",
          Text(Concat({loggedIn,
                       WireU16(3), WireFrame(testsupport::WireFilePackageBody(u"City.jam", kPackageTime, jam)),
                       WireU16(3), WireFrame(testsupport::WireFilePackageBody(u"Town.prod.upd", kPackageTime, update)),
                       WireU16(4), WireFrame(testsupport::WireFilePackageBody(u"News", kPackageTime,
                                                                              testsupport::Utf16LeBytes(u"Road closed"))),
                       WireU16(5)})));
  // A file name that steps up to the parent folder and a City.jam whose body is three bytes
  // instead of a jam file, followed by a closing word of 9.
  out.Put("traffic_download", "refused-names",
          Text(Concat({loggedIn,
                       WireU16(3), WireFrame(testsupport::WireFilePackageBody(u"../evil.jam", kPackageTime, jam)),
                       WireU16(3), WireFrame(testsupport::WireFilePackageBody(u"City.jam", kPackageTime, {1, 2, 3})),
                       WireU16(9)})));
  // This differs from the logged-in prefix in its first two bytes.
  out.Put("traffic_download", "access-denied", Text({0x00, 0x07, 0x00}));
  // The frame length says 1000 bytes, but only 2 follow.
  out.Put("traffic_download", "short-body", Text(Concat({loggedIn, WireU16(3), WireU32(1000), {1, 2}})));
}

void WriteVersionReplies(SeedWriter& out) {
  // Fields are separated by '|'; the fifth field is 0 here and 1 in the required seed.
  out.Put("version_reply", "newer", "a|1.5|c|d|0|http://example.invalid/get");
  // The explicit length keeps the NUL after f, which would end a plain literal.
  out.Put("version_reply", "required", std::string("a|2.0|c|d|1|f\0|g", 15));
  // Empty fields, an x where the other seeds have a digit, and the bytes 0xFF and 0xFE.
  out.Put("version_reply", "odd", "||||x|||\xff\xfe|");
}

}  // namespace

void WriteTrafficSeeds(SeedWriter& out) {
  WriteWire(out);
  WriteDownloads(out);
  WriteVersionReplies(out);
}

}  // namespace seedgen
