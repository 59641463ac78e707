// SPDX-License-Identifier: GPL-3.0-or-later
// Is the first parallel printer there and ready? The answer and the cause
// shown by the request dialogue when it is not.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "platform/printer/printer.h"

namespace prediction {

// The print service as the dialogue uses it; tests put a model in its place.
struct PrinterService {
  std::function<platform::PrinterPort()> readPort;
  std::function<void(const std::string& destination, std::string_view bytes)> printJob;
};
PrinterService systemPrinterService();  // CUPS

inline constexpr std::string_view kPrinterReadyText = "O.K. PRINTER READY";
inline constexpr std::string_view kPrinterNotReadyText = "PRINTER NOT READY ! ";
inline constexpr std::string_view kNoPaperText = "NO PAPER ! ";
inline constexpr std::string_view kSwitchedOffText = "PRINTER IS NOT SWITCHED ON ! ";
inline constexpr std::string_view kNoAdapterText = "THERE IS NO PRINTER ADAPTER INSTALLED.";
inline constexpr std::string_view kCorrectAndReenterText = "CORRECT SITUATION AND REENTER";
inline constexpr std::string_view kPrinterNotReadyTune = "MB O2 A8D8G8A8";

// The verdict on a port: true only for an adapter whose masked status is
// 192. Replaces `message` with the cause the status names.
bool printerVerdict(const platform::PrinterPort& port, std::string& message);

// Reads the port once, answers ready or not, keeps the cause in `message`
// and plays the not-ready tune; no waiting, no retry.
bool checkPrinterReady(platform::Pc& pc, const platform::PrinterPort& port, std::string& message);

}  // namespace prediction
