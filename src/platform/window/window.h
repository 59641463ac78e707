// SPDX-License-Identifier: GPL-3.0-or-later
// The window presenter: shows the emulated PC in an SDL2 window, pixel for
// pixel as its monitor would (picture.h), feeds the keys in and sounds
// tones through SDL2 audio.
#pragma once
#include <string>

#include "platform/pc.h"

namespace platform {

// Opens the window and fills pc.host. False, with the reason in `why` and
// nothing changed, when no window can be opened (no display).
bool startWindow(Pc& pc, std::string& why);
void stopWindow();

}  // namespace platform
