// SPDX-License-Identifier: GPL-3.0-or-later
// The hamlib network daemons: rotctld (antenna rotators) and rigctld
// (radios), each a plain text protocol over TCP, one command a line and
// one answer for each, in order.
//
// A session never blocks its caller: the socket is non-blocking, the
// connect and every answer have a short time limit, a fault closes the
// socket and a new connect is tried after a back-off that doubles from
// kFirstRetryMs to kLastRetryMs. The caller drives it with pump() (no
// wait) or waitAndPump() (a wait bounded by the caller's deadline).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace rig {

constexpr int kRigctldPort = 4532;
constexpr int kRotctldPort = 4533;

constexpr std::int64_t kConnectTimeoutMs = 500;  // a daemon on the LAN answers a connect at once
constexpr std::int64_t kAnswerTimeoutMs = 1500;  // a radio behind a slow CAT link takes a few hundred ms
constexpr std::int64_t kFirstRetryMs = 500;
constexpr std::int64_t kLastRetryMs = 2000;  // a daemon started again is driven again within about 2 s
// What an answer may hold. rigctld's own \dump_caps, the longest answer of
// this program's commands, is about 9 KB; a daemon that sends more, or a
// line longer than this without its end, is at fault (it would otherwise
// hold the program's memory and its second).
constexpr std::size_t kMaxAnswerLineBytes = 64 * 1024;
constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

struct Endpoint {
  std::string host;  // name or address, without brackets
  int port = 0;
  // The numeric address the name stood for when it was read: connects use
  // it, so a slow name service never holds up a second of tracking.
  std::string address;
};

// "HOST", "HOST:PORT", "[V6ADDRESS]:PORT" or ":PORT" (127.0.0.1). nullopt
// with `why` for a text that names no usable host and port (a port outside
// 1-65535, an empty host, a host that does not resolve).
std::optional<Endpoint> parseEndpoint(std::string_view text, int defaultPort, std::string& why);
std::string endpointText(const Endpoint& endpoint);

// hamlib's meaning of an answer "RPRT -n" (its rig_errcode_e, hamlib 4.5);
// a code outside that table, of any size, is named as not known.
std::string reportMeaning(int code);
// The code of an answer whose number does not fit an int, or is no number:
// no table holds it, so it is an error not known to this program.
constexpr int kUnreadableReport = std::numeric_limits<int>::min();

// The rotator's travel as its daemon reports it in \dump_caps ("Min
// Azimuth:", "Max Azimuth:", "Min Elevation:", "Max Elevation:"), degrees.
struct RotatorLimits {
  double minAzimuth = 0, maxAzimuth = 360;
  double minElevation = 0, maxElevation = 90;
};
// Takes each of the four values the text holds into `limits`; answers how
// many it took. A value that is not a finite number, and a pair whose
// minimum is above its maximum, is left out (`limits` keeps what it had
// for it) and named in `ignored` ("Max Elevation: -inf").
int readRotatorLimits(std::string_view dumpCaps, RotatorLimits& limits, std::vector<std::string>& ignored);

// One command and its answer. Every command of this program is answered
// by lines ending in "RPRT n" (set commands answer only that line; in the
// default protocol \dump_caps ends with it too).
struct Reply {
  std::string command;     // as sent, without the line end
  int report = 0;          // n of "RPRT n": 0 done, negative a hamlib error
  std::string reportText;  // n as the daemon wrote it
  std::string body;        // the lines before "RPRT n"
};

enum class Phase { Waiting, Connecting, Ready, Awaiting };

struct Session {
  std::string daemon;  // "rotctld" or "rigctld", for the messages
  Endpoint endpoint;
  int fd = -1;
  Phase phase = Phase::Waiting;
  std::int64_t deadlineMs = 0;  // of the connect or of the answer
  std::int64_t retryAtMs = 0;   // next connect while Waiting
  std::int64_t backoffMs = kFirstRetryMs;
  std::uint64_t connections = 0;          // connects that succeeded, so a caller sees a new one
  std::deque<std::string> queue;          // commands not sent yet, oldest first
  std::string current;                    // the command sent, awaiting its answer
  std::string unsent;                     // bytes of `current` the socket has not taken yet
  std::string received;                   // answer bytes not yet a whole reply
  std::size_t scanned = 0;                // bytes of `received` already looked through for "RPRT n"
  bool faultSaid = false;                 // a fault was said and the daemon has not answered since
  std::map<std::string, int> reportSaid;  // per command word, the RPRT code said until one succeeds
  std::vector<std::string> messages;      // lines for the user, taken by the caller
  std::vector<Reply> replies;             // answers, taken by the caller
};

Session makeSession(std::string daemon, Endpoint endpoint);

// Adds a command; a queued command with the same first word is replaced
// (only the newest position or frequency is worth sending).
void send(Session& session, const std::string& command);
// Progress without waiting: connect, send, read, time limits, retries.
void pump(Session& session, std::int64_t nowMs);
// Waits for any of the sessions (and for `alsoFd`, readable, if not -1)
// until `untilMs` or an event, then pumps them all. Answers whether alsoFd
// became readable.
bool waitAndPump(const std::vector<Session*>& sessions, std::int64_t untilMs, int alsoFd = -1);
// The end: sends what was queued and the rest of a command begun, for at
// most `graceMs`, then closes. A command not whole by then is never begun.
void finish(Session& session, std::int64_t graceMs);
void closeSession(Session& session);

bool connected(const Session& session);

// Milliseconds of the monotonic clock, and of the system clock since 1970
// (UTC): the platform's.
using platform::monotonicMs;
using platform::systemUnixMs;

}  // namespace rig
