// SPDX-License-Identifier: GPL-3.0-or-later
// The first parallel printer, LPT1:, provided by the system's print
// service (CUPS). The DOS program looked at the BIOS port table and the
// port's status register; here the default print destination stands for
// the adapter and its state for the status byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Status register bits that count (port base + 1, AND E0h): bit 7 not busy,
// bit 6 acknowledge high, bit 5 paper end.
constexpr std::uint8_t kPrinterStatusMask = 0xE0;
constexpr std::uint8_t kPrinterReady = 192;        // not busy, acknowledge high
constexpr std::uint8_t kPrinterBusy = 64;          // busy, acknowledge high
constexpr std::uint8_t kPrinterPaperEnd = 96;      // busy, paper end
constexpr std::uint8_t kPrinterSwitchedOff = 128;  // not busy, acknowledge low

struct PrinterPort {
  bool adapterPresent = false;  // a default destination exists
  std::uint8_t status = 0;      // masked status byte
  std::string destination;      // its name, for messages and the job
};

// IPP printer-state values.
constexpr int kIppIdle = 3, kIppProcessing = 4, kIppStopped = 5;

// The status byte a destination's state stands for: media-empty among the
// reasons is paper end; stopped, offline or not accepting jobs is switched
// off; processing is busy; idle is ready.
std::uint8_t statusForPrinterState(int ippState, std::string_view stateReasons, bool acceptingJobs);

// Asks the print service (CUPS_SERVER, else the local default) for its
// default destination and that destination's state. Never throws: an
// unreachable service is the same as no adapter.
PrinterPort readPrinterPort();

// Sends `bytes` unchanged as one raw job to `destination`. Throws
// DosError(kDeviceFault) when the service does not take the whole job.
void printRawJob(const std::string& destination, std::string_view bytes, const std::string& title);

}  // namespace platform
