// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide state of the main program: one record, taken by
// reference by every path. A test builds as many as it likes.
#pragma once
#include "records/catalogue.h"
#include "records/station.h"
#include "engine/orbit.h"
#include "engine/timebase.h"
#include "platform/pc.h"
#include "state/map_state.h"

namespace state {

struct Vellor {
  platform::Pc& pc;
  records::ElementCatalogue catalogue;
  records::GroundStation station;
  engine::EngineConstants constants;
  engine::ObserverSite observer;
  engine::SiderealTable siderealTable;
  float siderealBase = 0;             // base of the last lookup, kept as the engine keeps it
  engine::RangeRateMemory rangeRate;  // lives for the whole program run
  float page = 0;                     // report page counter, for the whole program run
  std::string printerMessage;         // held from one printer check to the next
  state::MapState map;                // the world map and its tracks, kept from run to run
  int location = 0;                   // step the program-wide trap names: 80, 90, 100, then 180
  explicit Vellor(platform::Pc& pc_) : pc(pc_) {}
};

// Thrown by a path to end the program through the stop notice: location
// number and error code (the two halts and the program-wide trap).
struct ProgramHalt {
  int location = 0;
  int code = 0;
  bool startupNotFound = false;  // the missing-file halt of the start-up checks
};

}  // namespace state
