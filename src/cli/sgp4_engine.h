// The two engines of the command-line modes (--engine kepler|sgp4) and the
// one place that tells them apart: the look-angle sources of a run are
// made here, by the engine's constructor, and everything after takes only
// the sources. SGP4 takes the full element sets of --elements (the
// catalogue record SATKEPN.DAT holds lacks the drag term and the second
// decimals of the epoch).
#pragma once
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/station.h"
#include "elements/element_set.h"
#include "passes/look_source.h"
#include "platform/pc.h"

namespace cli {

enum class Engine {
  Kepler,  // the interactive program's model: Kepler ellipse with J2 drift, 32-bit numbers
  Sgp4,    // SGP4/SDP4 on the full element set
};

// --engine kepler|sgp4 on a subcommand.
void addEngineOption(CLI::App& cmd, Engine& engine);

// The full sets of --elements (any form the element-set readers take; a
// bad entry reported on `err` and skipped), those named by --sat (all when
// none). UsageError without --elements: "--engine sgp4 needs --elements FILE ...".
std::vector<elements::ElementSet> fullSetsFrom(const std::optional<std::string>& elementsFile,
                                               const std::vector<std::string>& names, std::ostream& err);

// Where the satellites of a run come from.
struct SourceOptions {
  Engine engine = Engine::Kepler;
  std::optional<std::string> elements;  // --elements, else SATKEPN.DAT (Kepler only)
  std::vector<std::string> names;       // --sat, all when empty
  int spanYear = 0;                     // four-digit year of the span's start (the Kepler engine's scale)
};

// The look-angle sources of the run, in the order of the element sets (or
// of --sat): on the Kepler engine the catalogue records of SATKEPN.DAT or of
// --elements on the span's scale (a set of another year is skipped with its
// line on `err`); on SGP4 the full sets of --elements. A set the engine
// refuses keeps its place and gets one line on `err`:
// "NAME: SGP4 refuses the element set: ...".
std::vector<passes::LookSource> lookSourcesFor(const SourceOptions& o, platform::Pc& pc,
                                               const records::GroundStation& station, std::ostream& err);

// "NAME: no position from 2018-01-20T12:49:57Z: the satellite has decayed
// (error 6)": a search or a table that met an instant without a position,
// the same on both engines.
std::string noPositionLine(const std::string& name, std::int64_t fromUnix, passes::PositionError why,
                           bool local = false);

}  // namespace cli
