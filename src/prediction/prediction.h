// SPDX-License-Identifier: GPL-3.0-or-later
// Single-satellite prediction, key P of the main menu: the request
// dialogue, the run with its report, and "Another REQUEST ?".
#pragma once
#include "prediction/printer_check.h"
#include "state/vellor.h"

namespace prediction {

// Runs requests until the user goes back to the main menu (or a year test
// fails); the menu then redraws itself. The printer is the system's print
// service.
void runPrediction(state::Vellor& v);
// The same with a given print service (tests).
void runPrediction(state::Vellor& v, const PrinterService& printer);

}  // namespace prediction
