// SPDX-License-Identifier: GPL-3.0-or-later
// Spoken announcements through espeak-ng, started as a child of the program
// (never through a shell, never waited for). VELLOR_SPEAK_WAV names a WAV
// file that espeak-ng writes instead of speaking (for tests, and for a
// station that plays the file itself).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/child.h"

namespace platform {

constexpr const char* kSpeechProgram = "espeak-ng";
constexpr const char* kSpeechWavVariable = "VELLOR_SPEAK_WAV";

struct SpeechRequest {
  std::string text;
  std::string voice;    // espeak-ng's voice name; empty: its default
  std::string wavPath;  // empty: spoken aloud
};

// espeak-ng on PATH, or nothing when it is not installed.
std::optional<std::filesystem::path> findSpeechProgram();
// VELLOR_SPEAK_WAV, empty when unset.
std::string speechWavFromEnvironment();
// The arguments: espeak-ng [-v VOICE] [-w FILE] -- TEXT (the text is never
// read as an option, whatever it begins with).
std::vector<std::string> speechWords(const SpeechRequest& r);
// Starts the announcement; its messages (a voice it does not know) are captured.
bool startSpeech(Child& c, const std::filesystem::path& program, const SpeechRequest& r);

}  // namespace platform
