// SPDX-License-Identifier: GPL-3.0-or-later
#include "prediction/prediction.h"

#include "platform/screen.h"
#include "prediction/report.h"
#include "prediction/request.h"
#include "console/console.h"

namespace prediction {

namespace {

using platform::Pc;

// The notices after the report; the channel is already closed, so a file
// is announced as saved only when every byte of it has been written.
// Mend: on DOS "DATA SAVED" came before the data reached the disk; here the report is flushed and
// closed first (docs/fidelity.md, Nothing reported as saved that was not).
void showEndNotices(Pc& pc, const OutputChannel& ch) {
  if (ch.kind != ChannelKind::Screen) {
    platform::locate(pc.screen, 19, 60);
    console::playTune(pc, "CEGC");
    platform::setColor(pc.screen, platform::cga::kLightGreen);
    console::print(pc, "END OF CALCULATION!");
  }
  platform::locate(pc.screen, 20, 33);
  if (ch.kind == ChannelKind::File)
    console::print(pc, std::string("*** DATA SAVED in SATDATA.TXT ON DRIVE ") + ch.drive + ": ***");
  for (int row = 21; row <= 23; ++row) console::blankAt(pc, row, 33, 46);
}

// "Another REQUEST ?": true for Y, false for N.
bool askAnotherRequest(Pc& pc) {
  platform::setColor(pc.screen, platform::cga::kYellow);
  console::printAt(pc, 22, 33, "Another REQUEST ?  (Y/N) ");
  console::printAt(pc, 23, 33, "enter <N> to return to the MAIN MENU !");
  for (;;) {
    int k = console::chooseKey(pc, "YyNn");
    if (k == 1 || k == 2) return true;
    if (k == 3 || k == 4) return false;
    console::errorBeep(pc);
  }
}

}  // namespace

void runPrediction(state::Vellor& v, const PrinterService& printer) {
  for (;;) {
    PredictionRequest request;
    OutputChannel channel;
    if (!requestDialogue(v, printer, request, channel)) return;
    runReport(v, request, channel);
    showEndNotices(v.pc, channel);
    if (!askAnotherRequest(v.pc)) return;
  }
}

void runPrediction(state::Vellor& v) { runPrediction(v, systemPrinterService()); }

}  // namespace prediction
