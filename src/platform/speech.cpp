// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/speech.h"

#include <cstdlib>

namespace platform {

// Finds espeak-ng, builds its argument list from a SpeechRequest and starts it as a child process;
// startSpeech takes the program path from its caller and does not search for it.
std::optional<std::filesystem::path> findSpeechProgram() { return findUserProgram(kSpeechProgram); }

std::string speechWavFromEnvironment() {
  const char* wav = std::getenv(kSpeechWavVariable);
  return wav != nullptr ? wav : "";
}

std::vector<std::string> speechWords(const SpeechRequest& r) {
  std::vector<std::string> words{kSpeechProgram};
  // Voice "en" without a WAV path gives: espeak-ng -v en -- TEXT.
  if (!r.voice.empty()) words.insert(words.end(), {"-v", r.voice});
  if (!r.wavPath.empty()) words.insert(words.end(), {"-w", r.wavPath});
  words.insert(words.end(), {"--", r.text});
  return words;
}

bool startSpeech(Child& c, const std::filesystem::path& program, const SpeechRequest& r) {
  return startChild(c, program, speechWords(r), {}, true);
}

}  // namespace platform
