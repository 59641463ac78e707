// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu: one key chooses one path; every path comes back here.
#pragma once
#include "state/vellor.h"

namespace shell {

// Esc: the program ends. Restart: maintenance was left, so the program
// starts again from its file checks with fresh program variables.
enum class MenuOutcome { Exit, Restart };

// "PpRrUuGg" and Esc: the position of the key chooses the path.
constexpr std::string_view kMenuChoices = "PpRrUuGg\x1b";

// Draws the menu and runs the chosen paths until Esc or maintenance.
MenuOutcome showMainMenu(state::Vellor& v);

}  // namespace shell
