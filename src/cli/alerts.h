// SPDX-License-Identifier: GPL-3.0-or-later
// Alerts before a pass, shared by `vellor next` and `vellor track`: N
// minutes before each AOS and at AOS the terminal bell, a line, a spoken
// announcement (espeak-ng) and a hook; at LOS a line and a hook. A hook is a
// program started without a shell, with the pass in its environment; it is
// never waited for.
#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/child.h"

namespace cli {

enum class AlertEvent { Alert, Aos, Los };
// "alert", "aos", "los": the value of VELLOR_EVENT.
const char* eventName(AlertEvent e);

// The alert options as given on the command line.
struct AlertOptions {
  std::optional<int> minutes;  // --alert-minutes
  bool speak = false;
  std::string voice;
  std::optional<std::string> onAos, onLos, onAlert;
  bool any() const { return minutes || speak || !voice.empty() || onAos || onLos || onAlert; }
};
void addAlertOptions(CLI::App& cmd, AlertOptions& o);

// A hook: its option, the words of its command line, the program they name.
struct HookCommand {
  std::string option;  // "--on-aos"
  std::vector<std::string> words;
  std::filesystem::path program;
};
// UsageError naming the option (a quote not closed) or the program (not found).
HookCommand hookCommandOf(const std::string& option, const std::string& line);

constexpr int kDefaultAlertMinutes = 2;

struct AlertSettings {
  int minutes = kDefaultAlertMinutes;  // the alert this long before AOS; 0: at AOS only
  bool speak = false;
  std::string voice;
  std::string wavPath;                                 // VELLOR_SPEAK_WAV
  std::optional<std::filesystem::path> speechProgram;  // espeak-ng, when installed
  std::optional<HookCommand> onAos, onLos, onAlert;
};
// The settings of the options, or nothing when no alert is asked for (and
// `alwaysOn` is false). Every hook is looked for here, before anything is
// computed: UsageError when one cannot be used.
std::optional<AlertSettings> alertSettingsOf(const AlertOptions& o, bool alwaysOn);

// What an alert tells of its pass.
struct AlertPass {
  std::string satellite;
  long catalogueNumber = 0;  // 0: not known (SATKEPN.DAT does not hold it)
  std::int64_t aosUnix = 0, losUnix = 0;
  double aosAzimuthDeg = 0, losAzimuthDeg = 0, maxElevationDeg = 0;
};
struct DueAlert {
  AlertEvent event = AlertEvent::Aos;
  std::int64_t atUnix = 0;
  AlertPass pass;
};

// The events that fall in (fromUnix, toUnix], in time order: the alert
// `minutes` before AOS (none for 0), AOS and LOS of each pass. A pass already
// up at `fromUnix` gives only its LOS.
std::vector<DueAlert> alertsDue(const std::vector<AlertPass>& passes, int minutes, std::int64_t fromUnix,
                                std::int64_t toUnix);

// VELLOR_SAT, VELLOR_CATALOGUE_NUMBER (empty when not known), VELLOR_AOS and
// VELLOR_LOS (ISO 8601 UTC), VELLOR_AOS_AZIMUTH and VELLOR_MAX_ELEVATION
// (degrees, one decimal), VELLOR_EVENT.
platform::Environment hookEnvironment(const DueAlert& a);
// The line shown for an event: the announcement, or "ISS sets now in the east".
std::string alertLine(const DueAlert& a, int minutes);

// Where the alerts go: a line for the user, the terminal bell.
struct AlertSinks {
  std::function<void(const std::string&)> say;
  std::function<void()> bell;
};

struct StartedChild {
  platform::Child child;
  std::string what;  // "--on-aos hook for ISS", "espeak-ng"
  bool saidStillRunning = false;
};

struct Alerter {
  AlertSettings settings;
  bool captureOutput = false;  // children's output comes back as lines (the live view), else goes where ours goes
  std::vector<StartedChild> children;
  bool saidNoSpeech = false;
};

Alerter makeAlerter(const AlertSettings& settings, bool captureOutput);

void deliverAlert(Alerter& a, const DueAlert& due, const AlertSinks& sinks);
// The children's output and their ends, without waiting: a failing status is said.
void pollAlerter(Alerter& a, const AlertSinks& sinks);
// The children still running are left running.
void endAlerter(Alerter& a, const AlertSinks& sinks);

}  // namespace cli
