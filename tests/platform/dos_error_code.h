// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS error code an action raises as platform::DosError; 0 when it
// raises none.
#pragma once
#include "platform/error.h"

namespace platform_test {

int codeOf(auto&& action) {
  try {
    action();
  } catch (const platform::DosError& e) {
    return e.code;
  }
  return 0;
}

}  // namespace platform_test
