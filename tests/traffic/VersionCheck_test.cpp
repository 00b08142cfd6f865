/*
 * Tests the version check, which posts a form to a loopback fake HTTP server through the
 * settings-driven server URL and identifier, then parses the bar-separated reply into a version, a
 * link and a result code. The fixture fixes screen size, device text, clock and random source, so
 * the form, digest and generated installation identifier are predictable. Further cases cover
 * reply codes, transport failures mapped to -1, URLs rejected before any connection, encoding of
 * form fields, and an identifier stored even when the post fails.
 */
#include "traffic/VersionCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "platform/net/TcpSocket.h"
#include "platform/Text.h"
#include "tests/support/fakes/FakeHttpServer.h"
#include "tests/support/program/TempFolder.h"
#include "traffic/wire/Md5Text.h"
#include "traffic/wire/PostForm.h"

namespace traffic {
namespace {

using testsupport::FakeHttpServer;
using testsupport::HttpScriptedReply;

// Expected body for identifier 1000 with width 480 and height 640. Field d carries the identifier,
// q the MD5 of the digest input, and s and t the height and width, in that order.
constexpr char kForm1000[] =
    "a=wm&b=Trafeo@Brevmo1.4.161&c=TestDevice&d=1000&j=1&q=7e3298cf60696dcda5380b69d18a6c81"
    "&r=1&s=640&t=480&u=0";

class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The exchanges go to the loopback fake, never through a proxy the machine may name.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    m_environment.settings = &m_settings;
    m_environment.screenWidthPx = 480;
    m_environment.screenHeightPx = 640;
    m_environment.oemText = u"TestDevice";
    m_environment.nowSeconds = 1700000000;
    // A fixed random value makes the generated identifier equal MakeInstallationId(1700000000,
    // 0x1234).
    m_environment.random = [] { return 0x1234u; };
    m_environment.limits = {2000, 300, 1500, 4096};
  }

  void UseServer(const std::string& url, int32_t id = 1000) {
    m_settings.SetString(kBrevmoServerSetting, platform::Utf8ToUtf16(url));
    m_settings.SetInt(kBrevmoIdSetting, id);
  }

  // m_version and m_link start as "stale", so each test shows whether Check overwrote or cleared
  // them.
  int Check() { return VersionCheckRequest(m_version, m_link, m_environment); }

  testsupport::ScopedProgramFolder m_folder;  // a refused reply is logged here
  platform::SettingsStore m_settings{m_folder.File(u"Settings.reg")};
  VersionCheckEnvironment m_environment;
  std::u16string m_version = u"stale";
  std::u16string m_link = u"stale";
};

TEST_F(VersionCheckTest, FormAndDigestForIdentifier1000) {
  // The leading number is the identifier minus 71: 1000-71 gives 929, and 4294967295-71 gives
  // 4294967224.
  EXPECT_EQ(VersionCheckDigestInput(1000), "929Trafeo@Brevmo1.4.161wm");
  EXPECT_EQ(MD5Hex(VersionCheckDigestInput(1000).c_str()), "7e3298cf60696dcda5380b69d18a6c81");
  EXPECT_EQ(VersionCheckForm(1000, u"TestDevice", 480, 640), kForm1000);
  // Identifiers above the signed range print as the unsigned number they are.
  EXPECT_EQ(VersionCheckDigestInput(0xFFFFFFFFu), "4294967224Trafeo@Brevmo1.4.161wm");
}

TEST_F(VersionCheckTest, PostsTheFormAndReadsTheReply) {
  // Empty fields are skipped. The non-empty fields are Version 2.0, b, 7, 9, 1, link text, z, so
  // field 5 is the code 1 and field 6 is the link.
  FakeHttpServer server({HttpScriptedReply::Answer(200, "Version 2.0||b|7|9|1|link text|z")});
  UseServer(server.Url());
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(m_version, u"Version 2.0");
  EXPECT_EQ(m_link, u"link text");
  ASSERT_TRUE(server.WaitDone());
  const std::vector<trafficserver::HttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/data/maps_mobile");
  EXPECT_EQ(requests[0].Header("user-agent"), kDataRequestUserAgent);
  EXPECT_EQ(requests[0].body, kForm1000);
}

TEST_F(VersionCheckTest, ReplyCodes) {
  const struct {
    const char* reply;
    int result;
    const char16_t* version;
    const char16_t* link;
  } cases[] = {
      {"New|x|x|x|0|http://host/get", 0, u"New", u"http://host/get"},
      {"New|x|x|x|1|http://host/get", 1, u"New", u"http://host/get"},
      {"New|x|x|x|2|http://host/get", 2, u"", u""},
      {"New|x|x|x|7|http://host/get", 7, u"", u""},
      {"New|x|x|x", kVersionReplyNothing, u"", u""},
      {"New|x|x|x|1x|link", kVersionReplyNothing, u"", u""},
      {"New||||x|x|x|0", 0, u"New", u""},
      {"", kVersionReplyNothing, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    FakeHttpServer server({HttpScriptedReply::Answer(200, c.reply)});
    UseServer(server.Url());
    EXPECT_EQ(Check(), c.result);
    EXPECT_EQ(m_version, c.version);
    EXPECT_EQ(m_link, c.link);
  }
  // A NUL after the code leaves result 1, while a NUL inside field 4 yields nothing. Text past the
  // NUL supplies no fields.
  EXPECT_EQ(ParseVersionReply(std::string("a|b|c|d|1|f\0|g", 14)).result, 1);
  // A reply without a result code says what it held; one with any code says nothing.
  EXPECT_EQ(ParseVersionReply("New|x|x|x").problem, "4 fields, the result code is field 5");
  EXPECT_EQ(ParseVersionReply("New|x|x|x|1x|link").problem,
            "the result code (field 5) is not a number: \"1x\"");
  EXPECT_EQ(ParseVersionReply("New|x|x|x|7|link").problem, "");
  EXPECT_EQ(ParseVersionReply(std::string("a|b|c|d\0|1|f", 12)).result, kVersionReplyNothing);
}

TEST_F(VersionCheckTest, TransportFailuresGiveMinusOne) {
  const struct {
    const char* name;
    HttpScriptedReply reply;
    int postForm;
  } cases[] = {
      {"status 404 with a body", HttpScriptedReply::Answer(404, "a|b|c|d|1|f"), kPostFormReadFailed},
      {"stall", HttpScriptedReply::Stall(), kPostFormSendFailed},
      {"close before the reply", HttpScriptedReply::CloseEarly(), kPostFormSendFailed},
      {"trickle", HttpScriptedReply::Trickle(50), kPostFormReadFailed},
      {"oversize", HttpScriptedReply::Oversize(64 * 1024), kPostFormReadFailed},
      {"redirect", HttpScriptedReply::Redirect("http://127.0.0.1:1/elsewhere"), kPostFormReadFailed},
      {"reply cut inside its headers", HttpScriptedReply::Raw("HTTP/1.1 200 OK\r\nContent-Type: te"),
       kPostFormReadFailed},
      {"reply cut after its status line", HttpScriptedReply::Raw("HTTP/1.1 200 OK\r\n"),
       kPostFormReadFailed},
      {"reply without a status line", HttpScriptedReply::Raw("v|x|x|x|1|l"), kPostFormSendFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      FakeHttpServer server({c.reply});
      UseServer(server.Url());
      EXPECT_EQ(Check(), -1);
      EXPECT_EQ(m_version, u"");
      EXPECT_EQ(m_link, u"");
      // Exactly one request arrived, so a failure causes no retry.
      EXPECT_EQ(server.Requests().size(), 1u);
    }
    FakeHttpServer server({c.reply});
    std::string reply;
    EXPECT_EQ(PostForm(server.Url().c_str(), "a=1", &reply, m_environment.limits), c.postForm);
  }
}

TEST_F(VersionCheckTest, BadUrlsAndClosedPortsMakeNoExchange) {
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  const std::string port = std::to_string(listener.Port());
  std::string reply;
  EXPECT_EQ(PostForm(nullptr, "a=1", &reply), kPostFormMissing);
  EXPECT_EQ(PostForm("http://127.0.0.1/", nullptr, &reply), kPostFormMissing);
  // A wrong scheme, a missing scheme, an empty host, text that is not a URL, and a 600-character
  // path are all rejected before connecting.
  for (const std::string& url : {"ftp://127.0.0.1:" + port + "/data", "127.0.0.1:" + port,
                                std::string("http://"), std::string("not a url"),
                                "http://127.0.0.1:" + port + "/" + std::string(600, 'p')}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(PostForm(url.c_str(), "a=1", &reply), kPostFormBadUrl);
    UseServer(url);
    EXPECT_EQ(Check(), -1);
  }
  platform::TcpSocket accepted;
  // Accept with a zero wait times out, showing that none of the rejected URLs opened a connection.
  EXPECT_EQ(listener.Accept(0, nullptr, &accepted), platform::NetResult::kTimedOut);

  listener.Close();  // the port is closed now
  UseServer("http://127.0.0.1:" + port + "/data/maps_mobile");
  EXPECT_EQ(Check(), -1);
  // A well-formed URL to a closed port fails at the send stage instead.
  EXPECT_EQ(PostForm(("http://127.0.0.1:" + port + "/").c_str(), "a=1", &reply), kPostFormSendFailed);
}

TEST_F(VersionCheckTest, OemTextWithSeparatorsArrivesAsOneField) {
  FakeHttpServer server({HttpScriptedReply::Answer(200, "v|x|x|x|2|l")});
  UseServer(server.Url());
  m_environment.oemText = u"A&B=C \u00e9";
  // The reply code is 2, so the check returns 2.
  EXPECT_EQ(Check(), 2);
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string body = server.Requests()[0].body;
  std::string oem;
  ASSERT_TRUE(trafficserver::FormField(body, "c", &oem));
  // The decoded field c equals the UTF-8 device text, showing the separators were escaped. Field d
  // still reading 1000 shows they did not split the body into extra fields.
  EXPECT_EQ(oem, "A&B=C \xC3\xA9");
  std::string digest;
  ASSERT_TRUE(trafficserver::FormField(body, "d", &digest));
  EXPECT_EQ(digest, "1000");
}

TEST_F(VersionCheckTest, NewIdentifierIsKeptEvenWhenTheServerIsDown) {
  platform::TcpListener listener;
  ASSERT_TRUE(listener.Listen());
  const std::string downUrl = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/data/maps_mobile";
  listener.Close();
  // An identifier of 0 makes Check generate one from the clock and the random value, storing it
  // before the post fails.
  UseServer(downUrl, 0);
  EXPECT_EQ(Check(), -1);
  const uint32_t expected = MakeInstallationId(1700000000, 0x1234);
  EXPECT_NE(expected, 0u);

  // The next run reads the key afresh and sends the same identifier.
  platform::SettingsStore reread(m_folder.File(u"Settings.reg"));
  EXPECT_EQ(static_cast<uint32_t>(reread.GetInt(kBrevmoIdSetting, 0)), expected);
  FakeHttpServer server({HttpScriptedReply::Answer(200, "v|x|x|x|2|l")});
  reread.SetString(kBrevmoServerSetting, platform::Utf8ToUtf16(server.Url()));
  m_environment.settings = &reread;
  // A different clock does not change the identifier, because the stored value is reused.
  m_environment.nowSeconds = 1800000000;
  EXPECT_EQ(Check(), 2);
  std::string sent;
  ASSERT_TRUE(trafficserver::FormField(server.Requests().at(0).body, "d", &sent));
  EXPECT_EQ(sent, std::to_string(expected));
}

TEST_F(VersionCheckTest, NoServerSetMakesNoCheckAndStoresNothing) {
  // Out of the box no server is named: nothing is posted, no identifier made, nothing to say.
  EXPECT_EQ(Check(), kVersionReplyNothing);
  EXPECT_TRUE(m_version.empty());
  EXPECT_TRUE(m_link.empty());
  EXPECT_FALSE(m_settings.Has(kBrevmoIdSetting));
  m_settings.SetString(kBrevmoServerSetting, u"");
  EXPECT_EQ(Check(), kVersionReplyNothing);
}

TEST(InstallationIdTest, MixesTimeAndNumber) {
  // The number lands in the upper 16 bits and the time's low bits in the lower 16, so
  // 0x1'0000'0005 contributes only 5. Zero inputs give 1, not 0.
  EXPECT_EQ(MakeInstallationId(0x1'0000'0005LL, 0x3), 0x00030005u);
  EXPECT_EQ(MakeInstallationId(0, 0), 1u);
}

}  // namespace
}  // namespace traffic
