// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue maintenance, key U of the main menu: the maintenance menu beside
// the catalogue listing and the dialogues behind its keys.
#pragma once
#include "data/element_file.h"
#include "platform/pc.h"

namespace data {

// Opens the catalogue screen (full entry) and runs the maintenance menu
// until key R; the element file is closed again. The caller then restarts
// the program from its file checks.
void runMaintenance(platform::Pc& pc);

// The dialogues behind the menu keys, on an open element file. Each ends
// with the screen ready for the listing again.
void addSatellite(platform::Pc& pc, MaintenanceState& m);
void changeSatellite(platform::Pc& pc, MaintenanceState& m);
void deleteSatellite(platform::Pc& pc, MaintenanceState& m);
void reviewCatalogue(platform::Pc& pc, MaintenanceState& m);

enum class SearchAnswer { Found, NotFound, NoName };
// "WHICH SATELLITE ? " at row 14, column 35, then the name search. On an
// empty answer it shows the NONAME notice itself.
SearchAnswer askWhichSatellite(platform::Pc& pc, MaintenanceState& m);
// Whether the new record goes to a chosen position: sets the current slot
// and moves the slots below it one place down when it does.
void askInsertPosition(platform::Pc& pc, MaintenanceState& m);
// Clears the screen, decodes the record buffer and shows the eleven fields.
void showElements(platform::Pc& pc, MaintenanceState& m);
// The entry form; ends, once confirmed, by writing the current slot.
// False when the slot no longer held what the edit began from and was not written.
bool editElements(platform::Pc& pc, MaintenanceState& m, bool withHeading);

}  // namespace data
