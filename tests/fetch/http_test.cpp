// SPDX-License-Identifier: GPL-3.0-or-later
// httpGet against a real HTTP server on 127.0.0.1: the body, the status
// checked, redirects (where they may lead, and a source that moved for
// good), HTTPS, the conditional request, the User-Agent, and the timeouts,
// which end every wait.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fetch/http.h"
#include "support/hamlib_daemon.h"
#include "support/http_server.h"
#include "support/temp_folder.h"

namespace {

using fetch::httpGet;
using fetch::HttpOptions;

HttpOptions quick() {
  HttpOptions o;
  o.connectTimeoutSeconds = 5;
  o.totalTimeoutSeconds = 10;
  o.userAgent = "getbul-test/1";
  return o;
}

class Http : public ::testing::Test {
 protected:
  void SetUp() override { folder_.write("groups.txt", "ISS\n"); }
  test_support::TempFolder folder_;
  test_support::HttpServer server_{folder_.path};
};

TEST_F(Http, BodyStatusAndUserAgent) {
  fetch::HttpAnswer a = httpGet(server_.url("groups.txt"), quick());
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "ISS\n");
  EXPECT_TRUE(a.lastModified.has_value());
  EXPECT_NE(server_.requests().find("/groups.txt\tgetbul-test/1\t-"), std::string::npos) << server_.requests();
}

TEST_F(Http, ErrorStatusesAreFailures) {
  for (int code : {404, 500, 503}) {
    fetch::HttpAnswer a = httpGet(server_.url("status/" + std::to_string(code)), quick());
    EXPECT_FALSE(a.ok) << code;
    EXPECT_EQ(a.status, code);
    EXPECT_EQ(a.error, "HTTP " + std::to_string(code));
    EXPECT_EQ(a.body, "");
  }
}

TEST_F(Http, RedirectsAreFollowed) {
  fetch::HttpAnswer a = httpGet(server_.url("redirect/groups.txt"), quick());
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.body, "ISS\n");
}

// 301 and 308 say where the source has gone: the URL reached after the
// permanent redirects that come first; a temporary one (302, 307) does not.
TEST_F(Http, APermanentRedirectSaysWhereTheSourceMoved) {
  struct Case {
    std::string path, movedTo;  // movedTo: a path on the server, or empty
  };
  for (const Case& c : std::vector<Case>{{"moved/301/groups.txt", "groups.txt"},
                                         {"moved/308/groups.txt", "groups.txt"},
                                         {"moved/301/moved/308/groups.txt", "groups.txt"},
                                         {"moved/308/redirect/groups.txt", "redirect/groups.txt"},
                                         {"moved/302/groups.txt", ""},
                                         {"moved/307/groups.txt", ""},
                                         {"redirect/moved/301/groups.txt", ""},
                                         {"groups.txt", ""}}) {
    fetch::HttpAnswer a = httpGet(server_.url(c.path), quick());
    EXPECT_TRUE(a.ok) << c.path << ": " << a.error;
    EXPECT_EQ(a.body, "ISS\n") << c.path;
    EXPECT_EQ(a.movedTo, c.movedTo.empty() ? "" : server_.url(c.movedTo)) << c.path;
  }
  fetch::HttpAnswer gone = httpGet(server_.url("moved/301/status/404"), quick());
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.error, "HTTP 404");
  EXPECT_EQ(gone.movedTo, server_.url("status/404"));
}

// The refusal names the Location, its password hidden.
TEST_F(Http, RedirectsToOtherSchemesAreRefused) {
  struct Case {
    std::string target, shown;
  };
  for (const Case& c : std::vector<Case>{{"file:///etc/passwd", "file:///etc/passwd"},
                                         {"ftp://127.0.0.1/x", "ftp://127.0.0.1/x"},
                                         {"ftp://radio:s3cret@127.0.0.1/x", "ftp://radio:***@127.0.0.1/x"}}) {
    fetch::HttpAnswer a = httpGet(server_.url("goto/" + c.target), quick());
    EXPECT_FALSE(a.ok) << c.target;
    EXPECT_EQ(a.body, "");
    EXPECT_EQ(a.error, "redirected to " + c.shown + ": only http and https are followed");
  }
}

TEST_F(Http, SchemesInAnyCase) {
  std::string url = server_.url("groups.txt");
  fetch::HttpAnswer a = httpGet("HTTP" + url.substr(4), quick());
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.body, "ISS\n");
  struct Case {
    std::string url, protocols;
  };
  for (const Case& c : std::vector<Case>{{"https://x/", "https"},
                                         {"HTTPS://x/", "https"},
                                         {"hTtPs://x/", "https"},
                                         {"http://x/", "http,https"},
                                         {"HTTP://x/", "http,https"}})
    EXPECT_EQ(fetch::redirectProtocolsFor(c.url), c.protocols) << c.url;
}

// An https source is redirected to https only: never down to plain http,
// where what it says could be read and changed on the way. An http source
// may be sent on to https.
TEST(Https, RedirectsFromHttpsStayOnHttps) {
  test_support::TempFolder plainFolder, secureFolder;
  plainFolder.write("groups.txt", "ISS\n");
  secureFolder.write("groups.txt", "ISS\n");
  test_support::HttpServer plain(plainFolder.path);
  test_support::HttpServer secure(secureFolder.path, test_support::Scheme::Https);
  HttpOptions o = quick();
  o.caBundle = test_support::kTestCertificate;

  fetch::HttpAnswer direct = httpGet(secure.url("groups.txt"), o);
  EXPECT_TRUE(direct.ok) << direct.error;
  EXPECT_EQ(direct.body, "ISS\n");
  fetch::HttpAnswer toHttps = httpGet(secure.url("goto/" + secure.url("groups.txt")), o);
  EXPECT_TRUE(toHttps.ok) << toHttps.error;
  fetch::HttpAnswer upward = httpGet(plain.url("goto/" + secure.url("groups.txt")), o);
  EXPECT_TRUE(upward.ok) << upward.error;
  EXPECT_EQ(upward.body, "ISS\n");

  for (const std::string& source : {secure.url("goto/" + plain.url("groups.txt")),
                                    "HTTPS" + secure.url("goto/" + plain.url("groups.txt")).substr(5)}) {
    fetch::HttpAnswer down = httpGet(source, o);
    EXPECT_FALSE(down.ok) << source;
    EXPECT_EQ(down.body, "");
    EXPECT_EQ(down.error, "redirected to " + plain.url("groups.txt") + ": an https source is followed to https only");
  }
  std::string asked = "\n" + plain.requests();  // only the redirect of `upward`
  EXPECT_EQ(asked.find("\n/groups.txt\t"), std::string::npos) << asked;
  fetch::HttpAnswer untrusted = httpGet(secure.url("groups.txt"), quick());  // the system's CAs only
  EXPECT_FALSE(untrusted.ok);
}

TEST_F(Http, AConditionalRequestAnswersNotModified) {
  fetch::HttpAnswer first = httpGet(server_.url("groups.txt"), quick());
  ASSERT_TRUE(first.lastModified);
  HttpOptions o = quick();
  o.ifModifiedSince = *first.lastModified;
  fetch::HttpAnswer again = httpGet(server_.url("groups.txt"), o);
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.notModified);
  EXPECT_EQ(again.status, 304);
  o.ifModifiedSince = *first.lastModified - 3600;  // older than the file: it is sent
  fetch::HttpAnswer changed = httpGet(server_.url("groups.txt"), o);
  EXPECT_FALSE(changed.notModified);
  EXPECT_EQ(changed.body, "ISS\n");
}

TEST_F(Http, AServerThatNeverAnswersTimesOut) {
  HttpOptions o = quick();
  o.totalTimeoutSeconds = 1;
  auto start = std::chrono::steady_clock::now();
  fetch::HttpAnswer a = httpGet(server_.url("hang"), o);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, "timed out after 1 s");
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(Http, NoServerAndOtherSchemes) {
  fetch::HttpAnswer refused = httpGet("http://127.0.0.1:" + std::to_string(test_support::freePort()) + "/x", quick());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.status, 0);
  EXPECT_NE(refused.error, "");
  fetch::HttpAnswer file = httpGet("file:///etc/passwd", quick());
  EXPECT_FALSE(file.ok);
  EXPECT_EQ(file.body, "");
}

TEST_F(Http, ABodyBeyondTheLimitIsRefused) {
  folder_.write("big.txt", std::string(4096, 'x'));
  HttpOptions o = quick();
  o.maxBytes = 1000;
  fetch::HttpAnswer a = httpGet(server_.url("big.txt"), o);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.body, "");
}

}  // namespace
