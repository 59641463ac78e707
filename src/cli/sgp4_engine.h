// The SGP4 engine of the command-line modes (--engine sgp4): the full
// element sets it takes, and its pass search in the form the pass list
// writes. The catalogue record SATKEPN.DAT holds lacks the drag term and
// the second decimals of the epoch, so SGP4 always reads an element file.
#pragma once
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/station.h"
#include "elements/element_set.h"
#include "passes/pass_finder.h"
#include "sgp4/pass_search.h"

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

// The station as the SGP4 library takes it.
sgp4::Observer sgp4ObserverOf(const records::GroundStation& station);

// "eccentricity out of range (error 1)" and so on.
std::string describe(sgp4::Error error);

// The SGP4 passes of one set as the pass list writes them; a set SGP4
// refuses, or one that decays in the span, gets one line on `err` (the
// passes before a decay are kept).
passes::SatellitePasses sgp4PassesOf(const elements::ElementSet& set, const sgp4::Observer& observer,
                                     const passes::Span& span, float minElevation, std::ostream& err);

}  // namespace cli
