// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/http.h"

#include "fetch/url.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <charconv>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fetch {

namespace {

// libcurl is loaded on the first transfer, not linked: linked, it and the
// libraries it brings (TLS, LDAP, Kerberos, SSH, ...) are loaded and set up
// at the start of every run, some 8 ms, which a run on local files never
// needs. The functions used, from the library's own soname.
struct Curl {
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_easy_setopt) setopt = nullptr;
  decltype(&::curl_easy_getinfo) getinfo = nullptr;
  decltype(&::curl_easy_perform) perform = nullptr;
  decltype(&::curl_easy_strerror) strerror = nullptr;
  std::string why;  // why it could not be loaded; empty when it was
};

template <typename F>
bool bind(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(library, name));
  return f != nullptr;
}

// Loaded and initialised once, for the life of the program.
const Curl& curl() {
  static const Curl loaded = [] {
    Curl c;
    void* library = ::dlopen(VELLOR_LIBCURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = ::dlerror();
      c.why = "libcurl cannot be loaded (" + std::string(error != nullptr ? error : VELLOR_LIBCURL_SONAME) + ")";
      return c;
    }
    if (!bind(library, "curl_global_init", c.globalInit) || !bind(library, "curl_easy_init", c.easyInit) ||
        !bind(library, "curl_easy_cleanup", c.easyCleanup) || !bind(library, "curl_easy_setopt", c.setopt) ||
        !bind(library, "curl_easy_getinfo", c.getinfo) || !bind(library, "curl_easy_perform", c.perform) ||
        !bind(library, "curl_easy_strerror", c.strerror)) {
      c.why = "libcurl cannot be loaded (" VELLOR_LIBCURL_SONAME " lacks a function)";
      return c;
    }
    c.globalInit(CURL_GLOBAL_DEFAULT);
    return c;
  }();
  return loaded;
}

constexpr std::size_t kMaxHops = 64;  // answers of one transfer remembered (10 redirects are followed)

struct Transfer {
  const HttpOptions* options = nullptr;
  CURL* curl = nullptr;
  std::string body;
  bool tooLarge = false;
  bool outOfMemory = false;                        // an exception must not pass through libcurl's C frames
  std::vector<std::pair<long, std::string>> hops;  // each final answer's status and the URL that gave it
  std::string location;                            // the Location of the last answer, as it came
};

bool isPermanentRedirect(long status) { return status == 301 || status == 308; }

bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A status line ("HTTP/1.1 301 Moved Permanently", "HTTP/2 200") begins
// each answer; the URL being asked then is the one that answers. Its
// Location is kept, to name a redirect that is refused.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  try {
    if (startsWithIgnoringCase(line, "location:")) {
      std::size_t a = line.find_first_not_of(" \t", 9), b = line.find_last_not_of(" \t\r\n");
      t->location = a == std::string_view::npos || b < a ? std::string() : std::string(line.substr(a, b - a + 1));
      return n;
    }
    if (line.rfind("HTTP/", 0) != 0 || t->hops.size() >= kMaxHops) return n;
    std::size_t blank = line.find(' ');
    long status = 0;
    if (blank != std::string_view::npos) std::from_chars(line.data() + blank + 1, line.data() + line.size(), status);
    if (status < 200) return n;  // 1xx: more is to come from the same URL
    char* url = nullptr;
    curl().getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &url);
    t->hops.emplace_back(status, url != nullptr ? url : "");
    t->location.clear();
  } catch (const std::bad_alloc&) {
    t->outOfMemory = true;
    return 0;  // ends the transfer
  }
  return n;
}

// Where the leading permanent redirects led; empty when the first answer
// was not one, or the new place was never asked.
std::string movedTo(const std::vector<std::pair<long, std::string>>& hops) {
  std::size_t i = 0;
  while (i + 1 < hops.size() && isPermanentRedirect(hops[i].first)) ++i;
  return i > 0 ? hops[i].second : std::string();
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t->body.size() + n > t->options->maxBytes) {
    t->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  try {
    t->body.append(data, n);
    if (t->options->progress) t->options->progress(t->body.size());
  } catch (const std::bad_alloc&) {
    t->outOfMemory = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  return n;
}

// A redirect to a scheme not allowed from this source, said as such (curl
// only says the protocol is "not supported or disabled"); a password in
// the Location is not shown.
std::string refusedRedirect(const Transfer& t, const std::string& allowed) {
  constexpr std::size_t kShown = 200;  // characters of the Location, which the server chose
  std::string target = shownUrl(t.location).substr(0, kShown);
  for (char& c : target)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';  // no terminal controls from a server
  std::string text = "redirected to " + (target.empty() ? std::string("another scheme") : target);
  return text +
         (allowed == "https" ? ": an https source is followed to https only" : ": only http and https are followed");
}

}  // namespace

std::string redirectProtocolsFor(const std::string& url) {
  return startsWithIgnoringCase(url, "https://") ? "https" : "http,https";
}

HttpAnswer httpGet(const std::string& url, const HttpOptions& options) {
  HttpAnswer answer;
  const Curl& api = curl();
  if (!api.why.empty()) {
    answer.error = api.why;
    return answer;
  }
  std::unique_ptr<CURL, decltype(api.easyCleanup)> handle(api.easyInit(), api.easyCleanup);
  if (!handle) {
    answer.error = "cannot start a transfer";
    return answer;
  }
  CURL* c = handle.get();
  Transfer t;
  t.options = &options;
  t.curl = c;
  char errorText[CURL_ERROR_SIZE] = "";
  api.setopt(c, CURLOPT_URL, url.c_str());
  api.setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  std::string redirectProtocols = redirectProtocolsFor(url);
  api.setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols.c_str());
  api.setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  api.setopt(c, CURLOPT_MAXREDIRS, 10L);
  api.setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
  api.setopt(c, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
  api.setopt(c, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM
  api.setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
  api.setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // whatever compression libcurl can undo
  api.setopt(c, CURLOPT_FILETIME, 1L);
  api.setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  api.setopt(c, CURLOPT_WRITEDATA, &t);
  api.setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  api.setopt(c, CURLOPT_HEADERDATA, &t);
  if (!options.caBundle.empty()) api.setopt(c, CURLOPT_CAINFO, options.caBundle.c_str());
  api.setopt(c, CURLOPT_ERRORBUFFER, errorText);
  if (options.ifModifiedSince) {
    api.setopt(c, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
    api.setopt(c, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(*options.ifModifiedSince));
  }

  CURLcode rc = api.perform(c);
  api.getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  answer.movedTo = movedTo(t.hops);
  curl_off_t fileTime = -1;
  if (api.getinfo(c, CURLINFO_FILETIME_T, &fileTime) == CURLE_OK && fileTime >= 0)
    answer.lastModified = static_cast<std::time_t>(fileTime);

  if (rc != CURLE_OK) {
    if (t.tooLarge) {
      answer.error = "answer larger than " + std::to_string(options.maxBytes >> 20) + " MiB";
    } else if (t.outOfMemory) {
      answer.error = "out of memory";
    } else if (rc == CURLE_UNSUPPORTED_PROTOCOL && !t.hops.empty()) {
      answer.error = refusedRedirect(t, redirectProtocols);
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
      answer.error = "timed out after " + std::to_string(options.totalTimeoutSeconds) + " s";
    } else {
      answer.error = errorText[0] ? errorText : api.strerror(rc);
    }
    return answer;
  }
  long unmet = 0;
  api.getinfo(c, CURLINFO_CONDITION_UNMET, &unmet);
  if (answer.status == 304 || unmet) {
    answer.ok = answer.notModified = true;
    return answer;
  }
  if (answer.status < 200 || answer.status >= 300) {
    answer.error = "HTTP " + std::to_string(answer.status);
    return answer;
  }
  answer.ok = true;
  answer.body = std::move(t.body);
  return answer;
}

}  // namespace fetch
