// SPDX-License-Identifier: GPL-3.0-or-later
#include "prediction/printer_check.h"

#include "console/console.h"

namespace prediction {

PrinterService systemPrinterService() {
  PrinterService s;
  s.readPort = [] { return platform::readPrinterPort(); };
  s.printJob = [](const std::string& destination, std::string_view bytes) {
    platform::printRawJob(destination, bytes, "SATDATA");
  };
  return s;
}

bool printerVerdict(const platform::PrinterPort& port, std::string& message) {
  if (!port.adapterPresent) {
    message = kNoAdapterText;
    return false;
  }
  switch (port.status & platform::kPrinterStatusMask) {
    case 192:  // not busy, acknowledge high, paper present
      message = kPrinterReadyText;
      return true;
    case 64:  // busy
    case 0:   // busy with the acknowledge line low: still not ready
      message = kPrinterNotReadyText;
      return false;
    case 96:  // busy, paper end
    case 32:  // paper end with the acknowledge line low
      message = kNoPaperText;
      return false;
    case 128:  // acknowledge low: a switched-off printer
    case 224:  // all lines high: a switched-off printer on some adapters
    case 160:  // not busy, acknowledge low, paper end: the lines of a dead printer
      message = kSwitchedOffText;
      return false;
  }
  return false;
}

bool checkPrinterReady(platform::Pc& pc, const platform::PrinterPort& port, std::string& message) {
  if (printerVerdict(port, message)) return true;
  console::playTune(pc, kPrinterNotReadyTune);
  return false;
}

}  // namespace prediction
