// Single-satellite prediction, key P of the main menu: the request
// dialogue, the run with its report, and "Another REQUEST ?".
#pragma once
#include "shell/vellor.h"

namespace prediction {

// Runs requests until the user goes back to the main menu (or a year test
// fails); the menu then redraws itself.
void runPrediction(shell::Vellor& v);

}  // namespace prediction
