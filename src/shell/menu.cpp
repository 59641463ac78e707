// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/menu.h"

#include "data/maintenance.h"
#include "data/station_editor.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "prediction/prediction.h"
#include "console/console.h"
#include "shell/startup.h"
#include "tracking/tracking.h"

namespace shell {
namespace {

using platform::Pc;

constexpr std::string_view kKeyMarker = "\xB0\xB0";  // two light-shade blocks

enum class Path { Invalid, Prediction, Tracking, Maintenance, Station, Exit };

Path pathOf(int choice) {
  switch ((choice + 1) / 2) {  // a capital and its small letter per path
    case 1: return Path::Prediction;
    case 2: return Path::Tracking;
    case 3: return Path::Maintenance;
    case 4: return Path::Station;
    case 5: return Path::Exit;
    default: return Path::Invalid;
  }
}

// F7-F10 are ordinary keys at the menu; tracking traps them for itself.
void switchOffEventKeys(platform::Pc& pc) {
  for (int index : {platform::kTrapF9, platform::kTrapF10, platform::kTrapF8, platform::kTrapF7})
    setTrap(pc.keyboard, index, platform::TrapState::Off);
}

void drawMenu(platform::Pc& pc) {
  platform::setColor(pc.screen, platform::cga::kLightGreen, platform::cga::kRed);
  console::printAt(pc, 3, 20, "  SELECT ONE of the FOLLOWING ");
  platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue);
  console::printAt(pc, 7, 20, "<P> Prediction for ONE satellite");
  console::printAt(pc, 9, 20, "<R> Realtime tracking of satellites GRAPH or TABLE");
  console::printAt(pc, 11, 20, "<U> Update/add/delete satellite elements");
  console::printAt(pc, 13, 20, "<G> change/enter Groundstation data");
  platform::setColor(pc.screen, platform::cga::kLightRed, platform::cga::kBlue, 0);
  console::printAt(pc, 15, 20, "<Esc> RETURN TO DOS");
  // A blue border while the menu waits.
  platform::setColor(pc.screen, platform::cga::kYellow, platform::cga::kBlue, 1);
}

void drawScreen(state::Vellor& v) {
  platform::Pc& pc = v.pc;
  pc.screen.keyLineVisible = false;
  platform::setScreenMode(pc.screen, platform::kTextMode);  // 80 x 25 colour text
  console::ordinaryColour(pc);
  platform::cls(pc.screen);
  v.location = kMainMenuLocation;
  switchOffEventKeys(pc);
  console::drawFooter(pc);
  drawMenu(pc);
}

// Chime, prompt and one key, until a key of the menu is pressed.
Path choosePath(platform::Pc& pc) {
  for (;;) {
    console::menuChime(pc);
    platform::locate(pc.screen, 19, 20);
    platform::showCursor(pc.screen, false);
    platform::setColor(pc.screen, platform::cga::kLightGreen, platform::cga::kRed);
    console::print(pc, " SELECT    <P,R,U,G,Esc>--> ");
    platform::setColor(pc.screen, platform::cga::blinking(platform::cga::kYellow), platform::cga::kRed);
    console::printLine(pc, kKeyMarker);
    const int choice = console::chooseKey(pc, kMenuChoices);
    console::ordinaryColour(pc);
    const Path path = pathOf(choice);
    if (path != Path::Invalid) return path;
    console::errorBeep(pc);
  }
}

// Closing the window while the menu waits (its chime, its prompt, the error
// beep) is the menu's Esc.
Path askForPath(platform::Pc& pc) {
  pc.closeKey = platform::asciiKey(platform::kEscCode);
  const Path path = choosePath(pc);
  pc.closeKey.reset();
  return path;
}

}  // namespace

MenuOutcome showMainMenu(state::Vellor& v) {
  for (;;) {
    drawScreen(v);
    switch (askForPath(v.pc)) {
      case Path::Prediction: prediction::runPrediction(v); break;
      case Path::Tracking: tracking::runTrackingPath(v); break;
      case Path::Maintenance: data::runMaintenance(v.pc); return MenuOutcome::Restart;
      case Path::Station: data::editStation(v.pc); break;
      case Path::Exit:
        platform::cls(v.pc.screen);  // a cleared screen in 14 on 1 is left for the system
        return MenuOutcome::Exit;
      case Path::Invalid: break;
    }
  }
}

}  // namespace shell
