// SPDX-License-Identifier: GPL-3.0-or-later
// The hamlib daemon sessions: non-blocking TCP, one command at a time.
#include "rig/rig.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace rig {
namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

std::string firstWord(std::string_view command) { return std::string(command.substr(0, command.find(' '))); }

void say(Session& s, const std::string& what) {
  s.messages.push_back(s.daemon + " " + endpointText(s.endpoint) + ": " + what);
}

// A fault: said once until a connect succeeds again; the socket is closed
// and a new connect waits for the back-off, which doubles each time.
void fault(Session& s, const std::string& what, std::int64_t nowMs) {
  if (!s.faultSaid) say(s, what + "; trying again");
  s.faultSaid = true;
  closeSession(s);
  s.queue.clear();  // stale by the next connect: the caller sends afresh
  s.retryAtMs = nowMs + s.backoffMs;
  s.backoffMs = std::min(s.backoffMs * 2, kLastRetryMs);
}

// The first address of the endpoint (numeric or resolved), or an error text.
bool addressOf(const Endpoint& e, sockaddr_storage& address, socklen_t& length, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  if (!e.address.empty()) hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(e.port);
  const std::string& host = e.address.empty() ? e.host : e.address;
  const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0 || found == nullptr) {
    why = "host " + e.host + " not found (" + gai_strerror(rc) + ")";
    return false;
  }
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  length = found->ai_addrlen;
  freeaddrinfo(found);
  return true;
}

void startConnect(Session& s, std::int64_t nowMs) {
  sockaddr_storage address{};
  socklen_t length = 0;
  std::string why;
  if (!addressOf(s.endpoint, address, length, why)) return fault(s, why, nowMs);
  s.fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.fd < 0) return fault(s, std::string("no socket: ") + std::strerror(errno), nowMs);
  const int one = 1;
  ::setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // one short line a command
  if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    s.phase = Phase::Connecting;  // finished at once (loopback): taken as writable below
  } else if (errno == EINPROGRESS) {
    s.phase = Phase::Connecting;
  } else {
    return fault(s, std::strerror(errno), nowMs);
  }
  s.deadlineMs = nowMs + kConnectTimeoutMs;
}

void connectDone(Session& s) {
  s.phase = Phase::Ready;
  ++s.connections;
  s.received.clear();
  s.scanned = 0;
}

// The daemon answers: the fault is over (a daemon that takes the connect
// and never answers is not back until it does).
void answered(Session& s) {
  s.backoffMs = kFirstRetryMs;
  if (s.faultSaid) say(s, "answering again");
  s.faultSaid = false;
}

void checkConnect(Session& s, std::int64_t nowMs) {
  pollfd p{s.fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) {
    if (nowMs >= s.deadlineMs) fault(s, "no answer to the connect", nowMs);
    return;
  }
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) return fault(s, std::strerror(error), nowMs);
  connectDone(s);
  (void)nowMs;
}

// Writes what the socket takes now; false after a fault.
bool writeSome(Session& s, std::int64_t nowMs) {
  while (!s.unsent.empty()) {
    const ssize_t n = ::send(s.fd, s.unsent.data(), s.unsent.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fault(s, std::string("connection lost (") + std::strerror(errno) + ")", nowMs);
      return false;
    }
    s.unsent.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

void startNext(Session& s, std::int64_t nowMs) {
  if (s.queue.empty()) return;
  s.current = s.queue.front();
  s.queue.pop_front();
  s.unsent = s.current + "\n";
  s.phase = Phase::Awaiting;
  s.deadlineMs = nowMs + kAnswerTimeoutMs;
  writeSome(s, nowMs);
}

// The number of "RPRT n" when it is an int; a code beyond an int, or no
// number at all, is one that no table holds.
std::optional<int> codeOf(const std::string& text) {
  long long code = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (ec != std::errc{} || end != text.data() + text.size() || code < std::numeric_limits<int>::min() ||
      code > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(code);
}

// The meaning of an answer's code, from the text as the daemon wrote it.
std::string meaningOf(const Reply& r) {
  const std::optional<int> code = codeOf(r.reportText);
  return code ? reportMeaning(*code) : "not a code known to this program";
}

// An error answer, said once for each command word and code until the
// word succeeds again (a rotator refusing every position would otherwise
// say so every second).
void sayReport(Session& s, const Reply& r) {
  const std::string verb = firstWord(r.command);
  if (r.report == 0) {
    s.reportSaid.erase(verb);
    return;
  }
  const auto said = s.reportSaid.find(verb);
  if (said != s.reportSaid.end() && said->second == r.report) return;
  s.reportSaid[verb] = r.report;
  say(s, r.command + ": RPRT " + r.reportText + " (" + meaningOf(r) + ")");
}

// A whole reply is there once a line "RPRT n" has come; its body is the
// lines before. Lines already looked through are not looked at again.
bool takeReply(Session& s) {
  std::size_t lineStart = s.scanned;
  while (lineStart < s.received.size()) {
    const std::size_t end = s.received.find('\n', lineStart);
    if (end == std::string::npos) break;
    const std::string line = trimmed(std::string_view(s.received).substr(lineStart, end - lineStart));
    if (line.rfind("RPRT ", 0) == 0) {
      Reply r{s.current, 0, trimmed(line.substr(5)), s.received.substr(0, lineStart)};
      r.report = codeOf(r.reportText).value_or(kUnreadableReport);
      answered(s);
      sayReport(s, r);
      s.replies.push_back(std::move(r));
      s.received.erase(0, end + 1);
      s.scanned = 0;
      s.current.clear();
      s.phase = Phase::Ready;
      return true;
    }
    lineStart = end + 1;
  }
  s.scanned = lineStart;
  return false;
}

// What is left of the answers after the whole replies are taken is one
// answer begun; it must stay within the bounds of an answer.
// Mend: before, an endless or huge answer was read without bound; here it is the daemon's fault, said once
// (docs/fidelity.md, Hostile daemons).
std::optional<std::string> answerTooLong(const Session& s) {
  if (s.received.size() > kMaxAnswerBytes) return "an answer longer than 1 MB";
  const std::size_t lastEnd = s.received.rfind('\n');
  const std::size_t lineBytes = s.received.size() - (lastEnd == std::string::npos ? 0 : lastEnd + 1);
  if (lineBytes > kMaxAnswerLineBytes) return "an answer line longer than 64 KB";
  return std::nullopt;
}

// Reads what has come; a close or loss is a fault once the replies that
// came before it are taken. The replies are taken as the bytes come, so
// a daemon that never stops sending is stopped at the bounds of an answer
// and holds up no more than the time to read them.
void readSome(Session& s, std::int64_t nowMs) {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = ::recv(s.fd, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      s.received.append(buffer.data(), static_cast<std::size_t>(n));
      while (s.phase == Phase::Awaiting && takeReply(s)) {
      }
      if (const std::optional<std::string> why = answerTooLong(s)) return fault(s, *why, nowMs);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    const std::string why =
        n == 0 ? "connection closed by the daemon" : std::string("connection lost (") + std::strerror(errno) + ")";
    while (s.phase == Phase::Awaiting && takeReply(s)) {
    }
    return fault(s, why, nowMs);
  }
  while (s.phase == Phase::Awaiting && takeReply(s)) {
  }
}

}  // namespace

std::optional<Endpoint> parseEndpoint(std::string_view text, int defaultPort, std::string& why) {
  Endpoint e{std::string(text), defaultPort, {}};
  std::string_view portText;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) {
      why = "'" + std::string(text) + "': no ']' after the address";
      return std::nullopt;
    }
    e.host = std::string(text.substr(1, close - 1));
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') {
        why = "'" + std::string(text) + "': a ':' must follow ']'";
        return std::nullopt;
      }
      portText = text.substr(close + 2);
      if (portText.empty()) portText = "?";
    }
  } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    if (text.find(':') != colon) {
      why = "'" + std::string(text) + "': write an IPv6 address in brackets, [ADDRESS]:PORT";
      return std::nullopt;
    }
    e.host = std::string(text.substr(0, colon));
    portText = text.substr(colon + 1);
    if (portText.empty()) portText = "?";
  }
  if (e.host.empty()) e.host = "127.0.0.1";
  if (!portText.empty()) {
    int port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc{} || end != portText.data() + portText.size() || port < 1 || port > 65535) {
      why = "'" + std::string(text) + "': the port must be a number from 1 to 65535";
      return std::nullopt;
    }
    e.port = port;
  }
  sockaddr_storage address{};
  socklen_t length = 0;
  std::string notFound;
  if (!addressOf(e, address, length, notFound)) {
    why = "'" + std::string(text) + "': " + notFound;
    return std::nullopt;
  }
  char numeric[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, numeric, sizeof numeric, nullptr, 0,
                  NI_NUMERICHOST) == 0)
    e.address = numeric;
  return e;
}

std::string endpointText(const Endpoint& e) {
  const bool v6 = e.host.find(':') != std::string::npos;
  return (v6 ? "[" + e.host + "]" : e.host) + ":" + std::to_string(e.port);
}

// Mend: before, an unknown RPRT code crashed the program; here it is said as not known (docs/fidelity.md,
// Hostile daemons).
std::string reportMeaning(int code) {
  // rig_errcode_e of hamlib 4.5, in order from RIG_OK; the texts are rigerror()'s.
  static constexpr std::array<const char*, 21> kMeanings = {
      "Command completed successfully",
      "Invalid parameter",
      "Invalid configuration",
      "Memory shortage",
      "Feature not implemented",
      "Communication timed out",
      "IO error",
      "Internal Hamlib error",
      "Protocol error",
      "Command rejected by the rig",
      "Command performed, but arg truncated, result not guaranteed",
      "Feature not available",
      "Target VFO unaccessible",
      "Communication bus error",
      "Communication bus collision",
      "NULL RIG handle or invalid pointer parameter",
      "Invalid VFO",
      "Argument out of domain of func",
      "Function deprecated",
      "Security error password not provided or crypto failure",
      "Rig is not powered on",
  };
  // The magnitude in 64 bits: -code of the least int does not fit an int.
  const std::int64_t n = code < 0 ? -static_cast<std::int64_t>(code) : code;
  if (n < static_cast<std::int64_t>(kMeanings.size())) return kMeanings[static_cast<std::size_t>(n)];
  return "hamlib error " + std::to_string(n) + ", not known to this program";
}

namespace {

// The number after a label, when it is a finite one.
std::optional<double> finiteNumber(const std::string& text) {
  char* stop = nullptr;
  const double v = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string degreesText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

int readRotatorLimits(std::string_view text, RotatorLimits& limits, std::vector<std::string>& ignored) {
  struct Field {
    std::string_view label;
    double* value;
    std::optional<double> read;
  };
  std::array<Field, 4> fields{{{"Min Azimuth:", &limits.minAzimuth, {}},
                               {"Max Azimuth:", &limits.maxAzimuth, {}},
                               {"Min Elevation:", &limits.minElevation, {}},
                               {"Max Elevation:", &limits.maxElevation, {}}}};
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t end = text.find('\n', lineStart);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = trimmed(text.substr(lineStart, end - lineStart));
    for (Field& f : fields) {
      if (line.rfind(f.label, 0) != 0) continue;
      const std::string number = trimmed(std::string_view(line).substr(f.label.size()));
      if (number.empty()) continue;
      f.read = finiteNumber(number);
      if (!f.read) ignored.push_back(std::string(f.label) + " " + number);
    }
    lineStart = end + 1;
  }
  // Each pair as it will stand, the values read beside those kept: a
  // minimum above the maximum is no travel, and neither value is taken.
  for (std::size_t i = 0; i < fields.size(); i += 2) {
    Field& lo = fields[i];
    Field& hi = fields[i + 1];
    if (!lo.read && !hi.read) continue;
    const double min = lo.read.value_or(*lo.value), max = hi.read.value_or(*hi.value);
    if (min <= max) continue;
    ignored.push_back(std::string(lo.label) + " " + degreesText(min) + " above " + std::string(hi.label) + " " +
                      degreesText(max));
    lo.read.reset();
    hi.read.reset();
  }
  int taken = 0;
  for (Field& f : fields) {
    if (!f.read) continue;
    *f.value = *f.read;
    ++taken;
  }
  return taken;
}

Session makeSession(std::string daemon, Endpoint endpoint) {
  Session s;
  s.daemon = std::move(daemon);
  s.endpoint = std::move(endpoint);
  return s;
}

void send(Session& s, const std::string& command) {
  const std::string verb = firstWord(command);
  for (std::string& queued : s.queue) {
    if (firstWord(queued) == verb) {
      queued = command;
      return;
    }
  }
  s.queue.push_back(command);
}

void pump(Session& s, std::int64_t nowMs) {
  if (s.phase == Phase::Waiting) {
    if (nowMs < s.retryAtMs) return;
    startConnect(s, nowMs);
  }
  if (s.phase == Phase::Connecting) checkConnect(s, nowMs);
  if (s.phase == Phase::Ready || s.phase == Phase::Awaiting) readSome(s, nowMs);
  if (s.phase == Phase::Awaiting) {
    if (!writeSome(s, nowMs)) return;
    if (nowMs >= s.deadlineMs) return fault(s, "no answer to " + s.current, nowMs);
  }
  if (s.phase == Phase::Ready) {
    startNext(s, nowMs);
    if (s.phase == Phase::Awaiting) readSome(s, nowMs);  // loopback daemons often answer at once
  }
}

bool waitAndPump(const std::vector<Session*>& sessions, std::int64_t untilMs, int alsoFd) {
  std::vector<pollfd> fds;
  std::int64_t wakeMs = untilMs;
  for (Session* s : sessions) {
    pump(*s, monotonicMs());
    switch (s->phase) {
      case Phase::Waiting: wakeMs = std::min(wakeMs, s->retryAtMs); break;
      case Phase::Connecting:
        fds.push_back({s->fd, POLLOUT, 0});
        wakeMs = std::min(wakeMs, s->deadlineMs);
        break;
      case Phase::Ready: fds.push_back({s->fd, POLLIN, 0}); break;  // a close by the daemon
      case Phase::Awaiting:
        fds.push_back({s->fd, static_cast<short>(POLLIN | (s->unsent.empty() ? 0 : POLLOUT)), 0});
        wakeMs = std::min(wakeMs, s->deadlineMs);
        break;
    }
  }
  if (alsoFd >= 0) fds.push_back({alsoFd, POLLIN, 0});
  const std::int64_t waitMs = std::max<std::int64_t>(0, wakeMs - monotonicMs());
  const int n = ::poll(fds.data(), fds.size(), static_cast<int>(waitMs));
  const bool alsoReady = n > 0 && alsoFd >= 0 && (fds.back().revents & (POLLIN | POLLHUP)) != 0;
  for (Session* s : sessions) pump(*s, monotonicMs());
  return alsoReady;
}

void finish(Session& s, std::int64_t graceMs) {
  const std::int64_t endMs = monotonicMs() + graceMs;
  while (connected(s) && (s.phase == Phase::Awaiting || !s.queue.empty()) && monotonicMs() < endMs) {
    // No new connect at the end: a session not connected now only drops its commands.
    waitAndPump({&s}, std::min(endMs, monotonicMs() + 50));
  }
  s.queue.clear();
  closeSession(s);
}

void closeSession(Session& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.phase = Phase::Waiting;
  if (!s.current.empty()) s.current.clear();
  s.unsent.clear();
  s.received.clear();
  s.scanned = 0;
}

bool connected(const Session& s) { return s.phase == Phase::Ready || s.phase == Phase::Awaiting; }

}  // namespace rig
