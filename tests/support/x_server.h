// SPDX-License-Identifier: GPL-3.0-or-later
// A private X server for the tests of programs with a window or in xterm:
// Xvfb on the first free display number, which it writes to -displayfd.
#pragma once
#include <sys/types.h>

#include <string>

namespace test_support {

struct XServer {
  XServer();   // display stays empty when Xvfb did not start within 15 s
  ~XServer();  // ends Xvfb
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // A shell command's standard output, with DISPLAY set to this server.
  std::string run(const std::string& command) const;

  pid_t pid = -1;
  std::string display;  // ":N"
};

// SIGTERM to a child of the test, SIGKILL after 2 s; waited for.
void endChild(pid_t pid);

}  // namespace test_support
