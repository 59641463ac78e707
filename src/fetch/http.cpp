#include "fetch/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace fetch {

namespace {

struct Transfer {
  const HttpOptions* options;
  std::string body;
  bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t->body.size() + n > t->options->maxBytes) {
    t->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  if (t->options->progress) t->options->progress(t->body.size());
  return n;
}

void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpAnswer httpGet(const std::string& url, const HttpOptions& options) {
  initialiseOnce();
  HttpAnswer answer;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    answer.error = "cannot start a transfer";
    return answer;
  }
  Transfer t{&options, {}, false};
  char errorText[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM
  curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // whatever compression libcurl can undo
  curl_easy_setopt(c, CURLOPT_FILETIME, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  if (options.ifModifiedSince) {
    curl_easy_setopt(c, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
    curl_easy_setopt(c, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(*options.ifModifiedSince));
  }

  CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_off_t fileTime = -1;
  if (curl_easy_getinfo(c, CURLINFO_FILETIME_T, &fileTime) == CURLE_OK && fileTime >= 0)
    answer.lastModified = static_cast<std::time_t>(fileTime);

  if (rc != CURLE_OK) {
    if (t.tooLarge) {
      answer.error = "answer larger than " + std::to_string(options.maxBytes >> 20) + " MiB";
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
      answer.error = "timed out after " + std::to_string(options.totalTimeoutSeconds) + " s";
    } else {
      answer.error = errorText[0] ? errorText : curl_easy_strerror(rc);
    }
    return answer;
  }
  long unmet = 0;
  curl_easy_getinfo(c, CURLINFO_CONDITION_UNMET, &unmet);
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
