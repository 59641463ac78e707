// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time error codes of the emulated PC's services, and the mapping
// of Linux errno values onto them.
#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace platform {

// The nearest DOS meaning of each errno. Anything without a closer match
// is a device I/O error (57), the code DOS gave for a failed transfer.
int errorCodeForErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file cannot grow: as full as the disk for the program
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENOTDIR:
    case ELOOP: return kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
    case EEXIST: return kPathFileAccessError;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case EIO:
    default: return kDeviceIoError;
  }
}

void throwDosError(int code, const std::string& what) { throw DosError(code, what); }

void throwErrno(int err, const std::string& what) {
  throw DosError(errorCodeForErrno(err), what + ": " + std::strerror(err));
}

}  // namespace platform
