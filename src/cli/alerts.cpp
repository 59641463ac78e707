// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/alerts.h"

#include <algorithm>

#include "cli/command.h"
#include "cli/countdown.h"
#include "cli/options.h"
#include "platform/speech.h"

namespace cli {

namespace {

constexpr int kLongestAlertMinutes = 1440;  // a day ahead

void startHook(Alerter& a, const HookCommand& hook, const DueAlert& due, const AlertSinks& sinks) {
  StartedChild started;
  started.what = hook.option + " hook for " + due.pass.satellite;
  if (!platform::startChild(started.child, hook.program, hook.words, hookEnvironment(due), a.captureOutput)) {
    sinks.say(hook.option + ": " + hook.program.string() + " could not be started");
    return;
  }
  a.children.push_back(std::move(started));
}

void speak(Alerter& a, const DueAlert& due, const AlertSinks& sinks) {
  if (!a.settings.speechProgram) {
    if (!a.saidNoSpeech) sinks.say("espeak-ng is not installed: the announcements are not spoken");
    a.saidNoSpeech = true;
    return;
  }
  StartedChild started;
  started.what = platform::kSpeechProgram;
  const platform::SpeechRequest request{
      announcementText(due.pass.satellite, due.event == AlertEvent::Alert ? a.settings.minutes : 0,
                       due.pass.aosAzimuthDeg, due.pass.maxElevationDeg),
      a.settings.voice, a.settings.wavPath};
  if (platform::startSpeech(started.child, *a.settings.speechProgram, request))
    a.children.push_back(std::move(started));
  else
    sinks.say("espeak-ng could not be started");
}

// A child still running when the next event comes is said once and left running.
void sayStillRunning(Alerter& a, const AlertSinks& sinks) {
  for (StartedChild& c : a.children) {
    if (c.saidStillRunning || !c.child.running) continue;  // pollAlerter has just looked
    sinks.say(c.what + " is still running; it is left running");
    c.saidStillRunning = true;
  }
}

std::string howItEnded(int status) {
  return status > 128 ? "ended by signal " + std::to_string(status - 128)
                      : "failed with status " + std::to_string(status);
}

}  // namespace

const char* eventName(AlertEvent e) {
  switch (e) {
    case AlertEvent::Alert: return "alert";
    case AlertEvent::Aos: return "aos";
    default: return "los";
  }
}

void addAlertOptions(CLI::App& cmd, AlertOptions& o) {
  cmd.add_option("--alert-minutes", o.minutes,
                 "Alert this many minutes before each AOS, and at AOS (default 2 with --watch or another\n"
                 "alert option; 0: at AOS only)")
      ->check(numberFromTo(0, kLongestAlertMinutes, "minutes"));
  cmd.add_flag("--speak", o.speak, "Announce each alert aloud through espeak-ng");
  cmd.add_option("--voice", o.voice, "The espeak-ng voice of --speak (espeak-ng --voices lists them)");
  cmd.add_option("--on-aos", o.onAos,
                 "Run COMMAND at each AOS: a program and its arguments, split as a shell splits words but\n"
                 "never run by a shell; the pass is in its environment (VELLOR_SAT, VELLOR_AOS, ...)");
  cmd.add_option("--on-los", o.onLos, "Run COMMAND at each LOS, as --on-aos");
  cmd.add_option("--on-alert", o.onAlert, "Run COMMAND at each alert before AOS, as --on-aos");
}

HookCommand hookCommandOf(const std::string& option, const std::string& line) {
  const platform::SplitCommand split = platform::splitWords(line);
  if (!split.problem.empty()) throw UsageError(option + ": " + split.problem);
  const std::optional<std::filesystem::path> program = platform::findUserProgram(split.words.front());
  if (!program)
    throw UsageError(option + ": no program " + split.words.front() +
                     (split.words.front().find('/') == std::string::npos ? " on PATH" : " that can be run"));
  return {option, split.words, *program};
}

std::optional<AlertSettings> alertSettingsOf(const AlertOptions& o, bool alwaysOn) {
  AlertSettings s;
  if (o.onAos) s.onAos = hookCommandOf("--on-aos", *o.onAos);
  if (o.onLos) s.onLos = hookCommandOf("--on-los", *o.onLos);
  if (o.onAlert) s.onAlert = hookCommandOf("--on-alert", *o.onAlert);
  if (!alwaysOn && !o.any()) return std::nullopt;
  s.minutes = o.minutes.value_or(kDefaultAlertMinutes);
  s.speak = o.speak;
  s.voice = o.voice;
  if (s.speak) {
    s.speechProgram = platform::findSpeechProgram();
    s.wavPath = platform::speechWavFromEnvironment();
  }
  return s;
}

std::vector<DueAlert> alertsDue(const std::vector<AlertPass>& passes, int minutes, std::int64_t fromUnix,
                                std::int64_t toUnix) {
  std::vector<DueAlert> due;
  auto add = [&](AlertEvent e, std::int64_t at, const AlertPass& p) {
    if (at > fromUnix && at <= toUnix) due.push_back({e, at, p});
  };
  for (const AlertPass& p : passes) {
    if (minutes > 0) add(AlertEvent::Alert, p.aosUnix - 60LL * minutes, p);
    add(AlertEvent::Aos, p.aosUnix, p);
    add(AlertEvent::Los, p.losUnix, p);
  }
  std::stable_sort(due.begin(), due.end(), [](const DueAlert& a, const DueAlert& b) { return a.atUnix < b.atUnix; });
  return due;
}

platform::Environment hookEnvironment(const DueAlert& a) {
  const AlertPass& p = a.pass;
  return {{"VELLOR_SAT", p.satellite},
          {"VELLOR_CATALOGUE_NUMBER", p.catalogueNumber > 0 ? std::to_string(p.catalogueNumber) : std::string()},
          {"VELLOR_AOS", formatInstant(p.aosUnix, false)},
          {"VELLOR_LOS", formatInstant(p.losUnix, false)},
          {"VELLOR_AOS_AZIMUTH", fixed(p.aosAzimuthDeg, 1)},
          {"VELLOR_MAX_ELEVATION", fixed(p.maxElevationDeg, 1)},
          {"VELLOR_EVENT", eventName(a.event)}};
}

std::string alertLine(const DueAlert& a, int minutes) {
  const AlertPass& p = a.pass;
  switch (a.event) {
    case AlertEvent::Alert: return announcementText(p.satellite, minutes, p.aosAzimuthDeg, p.maxElevationDeg);
    case AlertEvent::Aos: return announcementText(p.satellite, 0, p.aosAzimuthDeg, p.maxElevationDeg);
    default: return p.satellite + " sets now in the " + compassWords(p.losAzimuthDeg);
  }
}

Alerter makeAlerter(const AlertSettings& settings, bool captureOutput) {
  Alerter a;
  a.settings = settings;
  a.captureOutput = captureOutput;
  return a;
}

void deliverAlert(Alerter& a, const DueAlert& due, const AlertSinks& sinks) {
  pollAlerter(a, sinks);
  sayStillRunning(a, sinks);
  if (due.event != AlertEvent::Los) sinks.bell();
  sinks.say(alertLine(due, a.settings.minutes));
  if (a.settings.speak && due.event != AlertEvent::Los) speak(a, due, sinks);
  const std::optional<HookCommand>& hook = due.event == AlertEvent::Alert ? a.settings.onAlert
                                           : due.event == AlertEvent::Aos ? a.settings.onAos
                                                                          : a.settings.onLos;
  if (hook) startHook(a, *hook, due, sinks);
}

void pollAlerter(Alerter& a, const AlertSinks& sinks) {
  for (StartedChild& c : a.children) {
    for (const std::string& line : platform::takeChildOutput(c.child)) sinks.say(line);
    if (!c.child.running || !platform::childEnded(c.child)) continue;
    for (const std::string& line : platform::takeChildOutput(c.child)) sinks.say(line);
    if (c.child.status != 0) sinks.say(c.what + " " + howItEnded(c.child.status));
  }
  std::erase_if(a.children, [](const StartedChild& c) { return !c.child.running && c.child.outputFd < 0; });
}

void endAlerter(Alerter& a, const AlertSinks& sinks) {
  pollAlerter(a, sinks);
  for (StartedChild& c : a.children) platform::letChildGo(c.child);
  a.children.clear();
}

}  // namespace cli
