// The terminal presenter: shows the emulated PC in a terminal through
// ncursesw and feeds the keys in; sounds tones through SDL2 audio.
#pragma once
#include "platform/pc.h"

namespace platform {

// Takes over the terminal (UTF-8 locale, short ESCDELAY, keypad) and fills
// pc.host. The terminal is restored by stopTerminal, at exit and on fatal
// signals, so it is never left garbled.
void startTerminal(Pc& pc);
void stopTerminal();

}  // namespace platform
