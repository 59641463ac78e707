// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/printer/printer.h"

#include <cups/cups.h>

#include <memory>

#include "platform/error.h"

namespace platform {

namespace {

struct DestDeleter {
  void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

std::string optionOf(const cups_dest_t& d, const char* name) {
  const char* v = cupsGetOption(name, d.num_options, d.options);
  return v ? std::string(v) : std::string();
}

// True when the comma-separated reason list holds a reason starting with
// `prefix` (CUPS adds -error, -warning or -report to a reason's name).
bool hasReason(std::string_view reasons, std::string_view prefix) {
  std::size_t start = 0;
  while (start <= reasons.size()) {
    std::size_t end = reasons.find(',', start);
    if (end == std::string_view::npos) end = reasons.size();
    std::string_view one = reasons.substr(start, end - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    if (one.substr(0, prefix.size()) == prefix) return true;
    start = end + 1;
  }
  return false;
}

// The print service may ask for a password; libcups would then prompt on
// the terminal the program is drawing on. The program never asks: a job
// that needs one is refused like any other.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

void quietService() { cupsSetPasswordCB2(noPassword, nullptr); }

}  // namespace

// Mend: on DOS the status byte was read from the parallel port; here the print service's default
// destination stands for it (docs/fidelity.md, Printer).
std::uint8_t statusForPrinterState(int ippState, std::string_view stateReasons, bool acceptingJobs) {
  if (hasReason(stateReasons, "media-empty")) return kPrinterPaperEnd;
  if (ippState == kIppStopped || !acceptingJobs || hasReason(stateReasons, "offline") ||
      hasReason(stateReasons, "paused"))
    return kPrinterSwitchedOff;
  if (ippState == kIppProcessing) return kPrinterBusy;
  return kPrinterReady;
}

PrinterPort readPrinterPort() {
  quietService();
  PrinterPort port;
  DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
  if (!dest) return port;
  port.adapterPresent = true;
  port.destination = dest->name ? dest->name : "";
  std::string state = optionOf(*dest, "printer-state");
  std::string accepting = optionOf(*dest, "printer-is-accepting-jobs");
  int ippState = state.empty() ? kIppIdle : std::atoi(state.c_str());
  port.status = statusForPrinterState(ippState, optionOf(*dest, "printer-state-reasons"), accepting != "false");
  return port;
}

void printRawJob(const std::string& destination, std::string_view bytes, const std::string& title) {
  quietService();
  http_t* http = CUPS_HTTP_DEFAULT;
  int job = cupsCreateJob(http, destination.c_str(), title.c_str(), 0, nullptr);
  if (job == 0) throw DosError(kDeviceFault, std::string("print job refused: ") + cupsLastErrorString());
  if (cupsStartDocument(http, destination.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http, destination.c_str(), job, 0);
    throw DosError(kDeviceFault, std::string("print job refused: ") + cupsLastErrorString());
  }
  bool written = bytes.empty() || cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  ipp_status_t finished = cupsFinishDocument(http, destination.c_str());
  if (!written || finished > IPP_STATUS_OK_CONFLICTING)
    throw DosError(kDeviceFault, std::string("print job failed: ") + cupsLastErrorString());
}

}  // namespace platform
