// SPDX-License-Identifier: GPL-3.0-or-later
// Failures of the emulated PC's services, numbered as the BASIC run-time
// error codes that the program-wide trap shows.
#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// The codes the services raise (the trap shows only the number).
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kDivisionByZero = 11,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The one error type every service throws; `code` is one of ErrorCode.
struct DosError : std::runtime_error {
  int code;
  DosError(int code_, const std::string& what_) : std::runtime_error(what_), code(code_) {}
};

// errno (ENOENT, ENOSPC, EACCES, ...) to the error code of the trap.
int errorCodeForErrno(int err);

[[noreturn]] void throwDosError(int code, const std::string& what);
[[noreturn]] void throwErrno(int err, const std::string& what);

}  // namespace platform
