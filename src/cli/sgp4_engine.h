// SPDX-License-Identifier: GPL-3.0-or-later
// The two engines of the command-line modes (--engine kepler|sgp4) and the
// one place that tells them apart: the look-angle sources of a run are
// made here, by the engine's constructor, and everything after takes only
// the sources. SGP4 takes full element sets: those of --elements, or in a
// data folder those of NASADATA.ORB that SATKEPN.DAT was made from (the
// catalogue record lacks the drag term and the second decimals of the
// epoch). Without --engine a run takes SGP4 wherever there are full sets,
// the interactive program's engine where SATKEPN.DAT is all there is.
#pragma once
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "records/station.h"
#include "cli/satellite_names.h"
#include "elements/element_set.h"
#include "engine/timebase.h"
#include "passes/look_source.h"
#include "platform/pc.h"

namespace cli {

enum class Engine {
  Kepler,  // the interactive program's model: Kepler ellipse with J2 drift, 32-bit numbers
  Sgp4,    // SGP4/SDP4 on the full element set
};

// --engine kepler|sgp4 on a subcommand; unset when not given. `defaults`
// says for --help which engine the subcommand takes without it.
void addEngineOption(CLI::App& cmd, std::optional<Engine>& engine, const std::string& defaults);

// One satellite of a run, with what either engine and --sat need.
struct RunSatellite {
  records::ElementRecord record;             // the Kepler engine's (as elconv stores it)
  std::optional<elements::ElementSet> full;  // SGP4's
  SatelliteNames names;
  std::string shown;  // the name the answers give: the element file's, in a data folder the full name
};

// The sets of --elements (a bad entry reported on `err` and skipped), or
// the entries of SATKEPN.DAT with their full sets and names (CommandFailure
// when there are none).
std::vector<RunSatellite> runSatellites(const std::optional<std::string>& elementsFile, platform::Pc& pc,
                                        std::ostream& err);
// The names of each, for selectSatellites.
std::vector<SatelliteNames> namesOf(const std::vector<RunSatellite>& all);
// The engine asked for, else SGP4 when any satellite has a full set, else
// Kepler. UsageError for --engine sgp4 where there is no full set.
Engine engineFor(std::optional<Engine> asked, const std::vector<RunSatellite>& all);

// The one satellite's look-angle source on `engine`: sgp4Source on its
// full set, or keplerSource on its catalogue record with the sidereal base
// of its epoch year from `table` (the span's; unused on SGP4), named as the
// answers show it, with its catalogue number and the record's beacon. The
// only place the engine picks a constructor; the checks that the satellite
// can go on it (a full set, the span's scale) are the caller's.
passes::LookSource lookSourceOf(Engine engine, const RunSatellite& s, const records::GroundStation& station,
                                const engine::SiderealTable* table);

// Where the satellites of a run come from.
struct SourceOptions {
  std::optional<Engine> engine;         // --engine; unset: engineFor's choice
  std::optional<std::string> elements;  // --elements, else SATKEPN.DAT with its full sets
  std::vector<std::string> names;       // --sat, all when empty
  int spanYear = 0;                     // four-digit year of the span's start (the Kepler engine's scale)
};

// The look-angle sources of the run, in the order of the element sets (or
// of --sat, as selectSatellites matches it), named as the answers show
// them and with their catalogue numbers: on SGP4 the full sets (a catalogue
// entry without one is said on `err` and, unless --engine sgp4 was asked,
// taken on the Kepler engine); on the Kepler engine the catalogue records on
// the span's scale (a set of another year is skipped with its line on
// `err`). A set the engine refuses keeps its place and gets one line on
// `err`: "NAME: SGP4 refuses the element set: ...".
std::vector<passes::LookSource> lookSourcesFor(const SourceOptions& o, platform::Pc& pc,
                                               const records::GroundStation& station, std::ostream& err);

// "NAME: no position from 2018-01-20T12:49:57Z: the satellite has decayed
// (error 6)": a search or a table that met an instant without a position,
// the same on both engines.
std::string noPositionLine(const std::string& name, std::int64_t fromUnix, passes::PositionError why,
                           bool local = false);

}  // namespace cli
