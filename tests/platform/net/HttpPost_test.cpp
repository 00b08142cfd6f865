/*
 * Drives HttpPost against a scripted local HTTP server and checks the result code, status and body
 * it returns. The cases cover plain answers, size caps, redirects, timeouts, cut or garbled
 * replies and bad URLs. Each case starts a FakeHttpServer with its scripted replies, posts to the
 * server's URL with small limits, then compares the fields of the HttpAnswer. One test also reads
 * back the request the server recorded. The fixture sets the loopback no-proxy variables before
 * every test, so requests reach the fake server directly.
 */
#include "platform/net/HttpPost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/fakes/FakeHttpServer.h"

namespace platform {
namespace {

using testsupport::FakeHttpServer;
using testsupport::HttpScriptedReply;

// The cases rely on the last value being the reply-body cap: a 4096-byte reply is kept whole,
// while 4097 bytes or an unannounced 64 KiB stream give kTooLarge with an empty body.
constexpr HttpPostLimits kShortLimits = {2000, 300, 1500, 4096};

class HttpPostTest : public ::testing::Test {
 protected:
  // Runs before each test. Listing the loopback host in both spellings of the no-proxy variable
  // keeps a proxy set in the environment from intercepting requests meant for the fake server.
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  }
};

TEST_F(HttpPostTest, AnswersAndMisbehaviours) {
  // Each row pairs one scripted server behaviour with the expected result, status and body. Status
  // 0 appears where no status line was read, while cut heads still report the 200 from their
  // status line.
  const struct {
    const char* name;
    HttpScriptedReply reply;
    HttpResult result;
    int status;
    std::string body;
  } cases[] = {
      {"answer", HttpScriptedReply::Answer(200, "hello"), HttpResult::kOk, 200, "hello"},
      {"error status keeps its body", HttpScriptedReply::Answer(500, "oops"), HttpResult::kOk, 500, "oops"},
      {"reply exactly at the cap", HttpScriptedReply::Answer(200, std::string(4096, 'c')), HttpResult::kOk,
       200, std::string(4096, 'c')},
      {"announced reply over the cap", HttpScriptedReply::Answer(200, std::string(4097, 'c')),
       HttpResult::kTooLarge, 200, ""},
      {"unannounced reply over the cap", HttpScriptedReply::Oversize(64 * 1024), HttpResult::kTooLarge,
       200, ""},
      {"redirect is not followed", HttpScriptedReply::Redirect("http://127.0.0.1:1/x"), HttpResult::kOk,
       302, ""},
      {"stall", HttpScriptedReply::Stall(), HttpResult::kTimedOut, 0, ""},
      {"trickle", HttpScriptedReply::Trickle(50), HttpResult::kTimedOut, 200, ""},
      {"close before the reply", HttpScriptedReply::CloseEarly(), HttpResult::kSendFailed, 0, ""},
      {"head cut after the status line", HttpScriptedReply::Raw("HTTP/1.1 200 OK\r\n"),
       HttpResult::kReceiveFailed, 200, ""},
      {"head cut inside a header", HttpScriptedReply::Raw("HTTP/1.1 200 OK\r\nContent-Ty"),
       HttpResult::kReceiveFailed, 200, ""},
      {"head cut before its blank line",
       HttpScriptedReply::Raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"),
       HttpResult::kReceiveFailed, 200, ""},
      {"no status line", HttpScriptedReply::Raw("a|b|c|d|1|f"), HttpResult::kSendFailed, 0, ""},
      {"whole head, body to the close",
       HttpScriptedReply::Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody"), HttpResult::kOk,
       200, "body"},
      {"interim head, then a cut final head",
       HttpScriptedReply::Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX: y\r\n"),
       HttpResult::kReceiveFailed, 200, ""},
  };
  // A fresh server per case holds only that case's reply, so nothing left over from one case
  // reaches the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server({c.reply});
    const HttpAnswer answer = HttpPost(server.Url("/p"), "x=1", "agent", kShortLimits);
    // Streaming the result's name makes a mismatch readable instead of a bare enum value.
    EXPECT_EQ(answer.result, c.result) << HttpResultName(answer.result);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.body);
  }
}

TEST_F(HttpPostTest, SendsMethodAgentAndBody) {
  FakeHttpServer server({HttpScriptedReply::Answer(200, "")});
  const std::string body = "k=v&w=" + std::string(3000, 'b');  // long enough for libcurl's Expect
  EXPECT_EQ(HttpPost(server.Url("/p"), body, "agent 1", kShortLimits).result, HttpResult::kOk);
  // Exactly one recorded request shows the long body went out as a single POST.
  ASSERT_EQ(server.Requests().size(), 1u);
  const trafficserver::HttpRequest request = server.Requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/p");
  EXPECT_EQ(request.Header("user-agent"), "agent 1");
  // An empty Expect header shows the client sends the body without first asking for a 100
  // Continue.
  EXPECT_EQ(request.Header("expect"), "");
  EXPECT_EQ(request.body, body);
}

TEST_F(HttpPostTest, OnlyHttpAndHttpsUrls) {
  EXPECT_TRUE(IsHttpUrl("http://host/path"));
  EXPECT_TRUE(IsHttpUrl("https://host:8443/"));
  // Other schemes, a scheme with no host, a missing scheme and the empty string are all rejected,
  // and HttpPost reports kBadUrl for each.
  for (const char* url : {"ftp://host/", "file:///etc/passwd", "http://", "host/path", ""}) {
    EXPECT_FALSE(IsHttpUrl(url)) << url;
    EXPECT_EQ(HttpPost(url, "", "agent", kShortLimits).result, HttpResult::kBadUrl) << url;
  }
}

TEST_F(HttpPostTest, HttpsToAPlainServerFailsTheHandshake) {
  FakeHttpServer server({HttpScriptedReply::Answer(200, "plain")});
  // Builds an https URL to the plain-HTTP fake server. Any non-kOk result passes, but no body may
  // come back.
  const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/p";
  const HttpAnswer answer = HttpPost(url, "x=1", "agent", kShortLimits);
  EXPECT_NE(answer.result, HttpResult::kOk);
  EXPECT_EQ(answer.body, "");
}

}  // namespace
}  // namespace platform
