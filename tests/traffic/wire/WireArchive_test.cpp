/*
 * Tests the wire archive's string encoding, request and file package bodies, request framing and
 * its errors. CWireWriter encodes and CWireReader decodes. Each result is compared with the
 * independent test encoders, and bodies are read back. Malformed and randomly mutated bodies must
 * fail only with CWireError.
 */
#include "traffic/wire/WireArchive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/fakes/FakeTrafficServer.h"
#include "traffic/wire/CFilePackage.h"
#include "traffic/wire/CRequest.h"
#include "traffic/wire/FramedMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::Concat;
using testsupport::WireString;
using testsupport::WireU16;
using testsupport::WireU32;

// Encodes one string with the production writer, for comparison with the test encoder.
Bytes Written(std::u16string_view text) {
  CWireWriter writer;
  writer.WriteString(text);
  return writer.Bytes();
}

std::u16string ReadString(const Bytes& bytes) {
  CWireReader reader(bytes.data(), bytes.size());
  return reader.ReadString();
}

TEST(WireArchive, StringsTakeTheLengthFormTheirSizeNeeds) {
  // The test encoder is checked against the protocol's own example first.
  ASSERT_EQ(WireString(u"AB"), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42, 0x00}));
  struct Case {
    size_t length;
    Bytes lengthForm;  // the bytes after FF FE FF
  };
  // The length byte is used below 255. Otherwise FF is followed by a u16, so 300 = 0x012C gives FF
  // 2C 01. 0xFFFE is the UTF-16 mark's own value, so 65534 and up take FF FF FF and then a u32:
  // 70000 = 0x11170 gives 70 11 01 00.
  const Case cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {300, {0xFF, 0x2C, 0x01}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text(c.length, u'\0');
    // Every seventh unit is raised by 0x3F0 so its high byte is non-zero, which checks that both
    // bytes of each unit are written and read.
    for (size_t i = 0; i < c.length; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26 + (i % 7 == 0 ? 0x3F0 : 0));
    const Bytes bytes = Written(text);
    EXPECT_EQ(bytes, WireString(text));
    ASSERT_GE(bytes.size(), 3 + c.lengthForm.size());
    EXPECT_EQ(Bytes(bytes.begin() + 3, bytes.begin() + 3 + static_cast<long>(c.lengthForm.size())), c.lengthForm);
    // The size is the 3 mark bytes, plus the length form, plus 2 per unit: 300 units make 3 + 3 +
    // 600 = 606.
    EXPECT_EQ(bytes.size(), 3 + c.lengthForm.size() + 2 * c.length);
    EXPECT_EQ(ReadString(bytes), text);
  }
}

// Without the FF FE FF mark, the length counts bytes and the bytes are read as UTF-8. A first byte
// of FF switches to a u16 length, and a u16 of FFFF switches to a u32.
TEST(WireArchive, EightBitStringsAreWidenedAsUtf8) {
  struct Case {
    const char* label;
    Bytes bytes;
    std::u16string expected;
  };
  const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // "Москва"
  const Bytes cyrillicBytes =
      Concat({{static_cast<uint8_t>(cyrillic.size())}, Bytes(cyrillic.begin(), cyrillic.end())});
  const Bytes long300 = Concat({{0xFF}, WireU16(300), Bytes(300, 'x')});
  const Bytes long32 = Concat({{0xFF}, WireU16(0xFFFF), WireU32(3), Bytes{'a', 'b', 'c'}});
  const Case cases[] = {
      {"one-byte length", {3, 'a', 'b', 'c'}, u"abc"},
      {"empty", {0}, u""},
      {"UTF-8", cyrillicBytes, u"Москва"},
      {"u16 length", long300, std::u16string(300, u'x')},
      {"u32 length", long32, u"abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadString(c.bytes), c.expected);
  }
}

// A request body is the login, the password, then the code as a little-endian u32: 0x1A1F becomes
// 1F 1A 00 00.
TEST(WireArchive, RequestBodyHoldsTheFieldsOnly) {
  const CRequest request(u"me", u"pw", kRequestUpdateDownload);
  const Bytes expected = {0xFF, 0xFE, 0xFF, 0x02, 'm', 0, 'e', 0,  // login
                          0xFF, 0xFE, 0xFF, 0x02, 'p', 0, 'w', 0,  // password
                          0x1F, 0x1A, 0x00, 0x00};                 // code
  EXPECT_EQ(SerializeBody(request), expected);
  EXPECT_EQ(SerializeBody(request), testsupport::WireRequestBody(u"me", u"pw", 0x1A1F));

  // A null password is read as an empty string.
  EXPECT_EQ(CRequest(u"me", nullptr, 1).password, u"");
  const CRequest creatable;
  EXPECT_EQ(SerializeBody(creatable), testsupport::WireRequestBody(u"", u"", 0));

  // The length stays plain; only the body is scrambled.
  const Bytes framed = BuildFramedRequest(request, 0x5A);
  // Each body byte is XORed with the key, so 'm' (0x6D) ^ 0x5A is 0x37.
  ASSERT_EQ(framed.size(), 4 + expected.size());
  EXPECT_EQ(Bytes(framed.begin(), framed.begin() + 4), WireU32(static_cast<uint32_t>(expected.size())));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(framed[4 + i], expected[i] ^ 0x5A) << i;
}

TEST(WireArchive, FilePackageRoundTripsThroughTheIndependentEncoding) {
  CFilePackage package;
  package.name = u"demo.jam";
  package.timeUtc = 1765584000;
  package.data = {1, 2, 3, 0xFF};
  const Bytes body = SerializeBody(package);
  EXPECT_EQ(body, testsupport::WireFilePackageBody(u"demo.jam", 1765584000, {1, 2, 3, 0xFF}));

  CFilePackage read;
  CWireReader reader(body.data(), body.size());
  read.Serialize(reader);
  EXPECT_EQ(read.name, package.name);
  EXPECT_EQ(read.timeUtc, package.timeUtc);
  EXPECT_EQ(read.data, package.data);
  // Remaining() of 0 shows the reader consumed exactly the body and no more.
  EXPECT_EQ(reader.Remaining(), 0u);

  const CFilePackage fresh;
  EXPECT_EQ(fresh.name, u"");
  EXPECT_EQ(fresh.timeUtc, 0);
  EXPECT_TRUE(fresh.data.empty());
}

TEST(WireArchive, BadBodiesThrowTheArchiveError) {
  struct Case {
    const char* label;
    Bytes bytes;
  };
  // The repeated mark puts 0xFFFE where a length belongs. The odd case announces 2 units but
  // carries only 3 bytes.
  const Case cases[] = {
      {"empty", {}},
      {"UTF-16 mark repeated in the length", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}},
      {"u32 length past the end", Concat({{0xFF, 0xFE, 0xFF, 0xFF}, WireU16(0xFFFF), WireU32(0xFFFFFFFF), {'a', 0}})},
      {"8-bit u32 length past the end", Concat({{0xFF}, WireU16(0xFFFF), WireU32(0x7FFFFFFF)})},
      {"odd UTF-16 bytes", {0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'}},
      {"length byte missing", {0xFF, 0xFE, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_THROW(ReadString(c.bytes), CWireError);
  }
  // A byte array claiming 0xFFFFFFF0 bytes with no data after it must throw.
  const Bytes hugeArray = WireU32(0xFFFFFFF0);
  CWireReader reader(hugeArray.data(), hugeArray.size());
  EXPECT_THROW(reader.ReadBytes(), CWireError);
}

// Each round copies a seed and applies 1–4 edits: overwrite a byte, set one to 0xFF to reach the
// long-length forms, truncate, or insert. Any exception other than CWireError escapes the try and
// fails the test.
TEST(WireArchive, RandomlyMutatedBodiesOnlyEverThrowTheArchiveError) {
  CFilePackage package;
  package.name = u"notice";
  package.timeUtc = 42;
  package.data.assign(40, 0x20);
  const Bytes seeds[] = {SerializeBody(package), SerializeBody(CRequest(u"user", u"secret", 0x1A00)),
                         Concat({{0xFF}, WireU16(0xFFFF), WireU32(5), Bytes{'h', 'e', 'l', 'l', 'o'}})};
  std::mt19937 random(12345);
  int parsed = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes body = seeds[round % 3];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (random() % 4) {
        case 0: body[random() % body.size()] = static_cast<uint8_t>(random()); break;
        case 1: body[random() % body.size()] = 0xFF; break;
        case 2: body.resize(random() % (body.size() + 1)); break;
        case 3: body.insert(body.begin() + static_cast<long>(random() % (body.size() + 1)), static_cast<uint8_t>(random())); break;
      }
      // An emptied body gets one byte back so the next edit's modulo by body.size() never divides
      // by zero.
      if (body.empty()) body.push_back(0xFF);
    }
    try {
      CWireReader reader(body.data(), body.size());
      // Round numbers cycle with the seeds, so only the request seed is read as a CRequest. The
      // others, the bare 8-bit string included, are read as file packages.
      if (round % 3 == 1) {
        CRequest request;
        request.Serialize(reader);
      } else {
        CFilePackage read;
        read.Serialize(reader);
      }
      ++parsed;
    } catch (const CWireError&) {
    }
  }
  // At least one mutated body must still parse, so the edits do not only ever produce errors.
  EXPECT_GT(parsed, 0);
}

}  // namespace
