// The request dialogue of key P: start date and time, span, step, minimum
// elevation, output device, satellite, beacon frequency and drive.
#pragma once
#include "prediction/output_channel.h"
#include "prediction/printer_check.h"
#include "prediction/report.h"
#include "shell/vellor.h"

namespace prediction {

// The two-digit year of a four-digit one (1990 -> 90).
float twoDigitYear(float fourDigitYear);

// The opening screen and every question up to the prediction run. Answers
// false when the request ends at the main menu instead (a year test
// failed, or the catalogue holds no satellite); `ch` is then closed.
bool requestDialogue(shell::Vellor& v, const PrinterService& printer, PredictionRequest& r,
                     OutputChannel& ch);

}  // namespace prediction
