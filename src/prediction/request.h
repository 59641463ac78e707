// SPDX-License-Identifier: GPL-3.0-or-later
// The request dialogue of key P: start date and time, span, step, minimum
// elevation, output device, satellite, beacon frequency and drive.
#pragma once
#include "prediction/output_channel.h"
#include "prediction/printer_check.h"
#include "prediction/report.h"
#include "state/vellor.h"

namespace prediction {

// The answers of the dialogue as typed.
struct RequestEntries {
  float startYear = 0, month = 0, day = 0;
  double hour = 0;
  float minute = 0;
  double spanHours = 0;
  float spanMinutes = 0;
  float stepMinutes = 0;
  float minimumElevation = 0;
  int satellite = 0;
};
// The request those answers make: day numbers, step and start label.
PredictionRequest requestFrom(const RequestEntries& in);

// The opening screen and every question up to the prediction run. Answers
// false when the request ends at the main menu instead (a year test
// failed, or the catalogue holds no satellite); `ch` is then closed.
bool requestDialogue(state::Vellor& v, const PrinterService& printer, PredictionRequest& r, OutputChannel& ch);

}  // namespace prediction
