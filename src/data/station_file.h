// SPDX-License-Identifier: GPL-3.0-or-later
// SATBODN.DAT on channel 1: the station read for each request and run.
#pragma once
#include "records/station.h"
#include "platform/pc.h"

namespace data {

// Opens SATBODN.DAT (created empty if it has gone), reads record 1, closes it.
records::GroundStation loadStation(platform::Pc& pc);

}  // namespace data
