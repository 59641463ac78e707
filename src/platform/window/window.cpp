// SPDX-License-Identifier: GPL-3.0-or-later
// The window presenter: each picture of the model (picture.h) is copied
// into a streaming texture of 672 x 432 pixels and shown at the largest
// whole factor that fits the window, nearest neighbour, centred on black.
// While the program waits, the window wakes at each change of the blink
// phase, so blinking characters and the cursor keep their PC rates.
//
// SDL's video subsystem is one per process, so the window's session lives
// in one static record here; the emulated PC itself stays an ordinary value.
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/picture.h"
#include "platform/png_snapshot.h"
#include "platform/snapshot.h"
#include "platform/audio/audio.h"
#include "platform/window/keys.h"

namespace platform {
namespace {

constexpr const char* kWindowTitle = "vellor";
constexpr std::int64_t kPollPresentMs = 16;               // a polling program is shown once a frame at most
constexpr int kBlinkStepFrames = kCursorBlinkFrames / 2;  // the shortest blink half, in frames

struct WindowSession {
  bool active = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::shared_ptr<const Font8x16> face;
  Audio audio;
  Pc* pc = nullptr;
  Picture shown;             // the picture on the window now
  bool swallowText = false;  // the next text event belongs to an Alt or Ctrl press
  bool fullScreen = false;
  std::int64_t lastPresentMs = 0;
  std::vector<std::uint32_t> argb;
};

WindowSession session;

// Milliseconds until the blink phase can next change (a multiple of 8
// frames of the 60 Hz display), at least 1.
std::int64_t msToNextBlinkStep(std::int64_t nowMs) {
  const auto frame = static_cast<std::int64_t>(std::floor(static_cast<double>(nowMs) * kFrameRateHz / 1000.0));
  const std::int64_t nextStep = (frame / kBlinkStepFrames + 1) * kBlinkStepFrames;
  const auto at = static_cast<std::int64_t>(std::ceil(static_cast<double>(nextStep) * 1000.0 / kFrameRateHz));
  return std::max<std::int64_t>(1, at - nowMs);
}

// The largest whole factor at which the picture fits the window's drawable
// area (at least 1), centred.
SDL_Rect scaledPlace(int outputWidth, int outputHeight) {
  const int factor = std::max(1, std::min(outputWidth / kPictureWidth, outputHeight / kPictureHeight));
  const int w = kPictureWidth * factor, h = kPictureHeight * factor;
  return SDL_Rect{(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

void showShownPicture() {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(session.renderer, &outputWidth, &outputHeight);
  SDL_SetRenderDrawColor(session.renderer, 0, 0, 0, 255);
  SDL_RenderClear(session.renderer);
  const SDL_Rect place = scaledPlace(outputWidth, outputHeight);
  SDL_RenderCopy(session.renderer, session.texture, nullptr, &place);
  SDL_RenderPresent(session.renderer);
}

void uploadPicture(const Picture& p) {
  session.argb.resize(p.pixels.size());
  for (std::size_t i = 0; i < p.pixels.size(); ++i) session.argb[i] = 0xFF000000u | pcColorRgb(p.pixels[i]);
  SDL_UpdateTexture(session.texture, nullptr, session.argb.data(), p.width * 4);
}

// Rasterises the model at the blink phase of now; the window is drawn
// again only when the picture changed (or `force`).
// Mend: on DOS a CGA monitor showed text in 8 x 8 cells at 640 x 200; here text has the 8 x 16 face
// at 640 x 400 and graphics rows are doubled, in a 16-pixel border (docs/fidelity.md, Window).
void presentNow(const Pc& pc, bool force = false) {
  if (!session.active) return;
  const std::int64_t now = monotonicMs();
  Picture p = rasterise(pc.screen, session.face.get(), blinkPhaseAt(now));
  session.lastPresentMs = now;
  if (!force && p == session.shown) return;
  session.shown = std::move(p);
  uploadPicture(session.shown);
  showShownPicture();
}

void takeSnapshot(const Pc& pc) {
  if (session.shown.pixels.empty()) presentNow(pc, true);
  saveSnapshot(session.shown, pc.files.workDir, systemUnixMs());
}

void toggleFullScreen() {
  session.fullScreen = !session.fullScreen;
  SDL_SetWindowFullscreen(session.window, session.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  showShownPicture();
}

// Closing the window where no close key is set: the window is given back
// and the program ends by SIGTERM's default action, as it does when the
// signal arrives. Files are safe: records are written straight through,
// whole-file rewrites replace their target only when complete.
[[noreturn]] void endAsOnSigterm() {
  stopWindow();
  std::signal(SIGTERM, SIG_DFL);
  std::raise(SIGTERM);
  std::_Exit(128 + SIGTERM);  // not reached: the default action ends the process
}

void deliver(Pc& pc, Key k, int& keys) {
  keyFromUser(pc, k);
  ++keys;
}

// The bell of a window: its taskbar entry flashes briefly.
void ringBell() {
  if (session.active) SDL_FlashWindow(session.window, SDL_FLASH_BRIEFLY);
}

bool canSound() { return session.audio.device != 0; }

void onKeyDown(Pc& pc, const SDL_KeyboardEvent& e, int& keys) {
  const SDL_Keycode key = e.keysym.sym;
  const auto modifiers = static_cast<std::uint16_t>(e.keysym.mod);
  session.swallowText = false;
  switch (windowActionOf(key, modifiers)) {
    case WindowAction::ToggleFullScreen:
      if (!e.repeat) toggleFullScreen();
      session.swallowText = true;
      return;
    case WindowAction::Snapshot:
      if (!e.repeat) takeSnapshot(pc);
      return;
    case WindowAction::None: break;
  }
  if (const std::optional<Key> k = pcKeyOfKeyPress(key, modifiers)) {
    session.swallowText = pressSwallowsText(key, modifiers);
    deliver(pc, *k, keys);
  }
}

void onText(Pc& pc, const char* text, int& keys) {
  if (session.swallowText) {
    session.swallowText = false;
    return;
  }
  for (const Key k : pcKeysOfText(text)) deliver(pc, k, keys);
}

void onClose(Pc& pc, int& keys) {
  if (!pc.closeKey) endAsOnSigterm();
  deliver(pc, *pc.closeKey, keys);
}

// Serves one event; counts the keys it delivered.
void serveEvent(Pc& pc, const SDL_Event& e, int& keys) {
  switch (e.type) {
    case SDL_KEYDOWN: onKeyDown(pc, e.key, keys); break;
    case SDL_TEXTINPUT: onText(pc, e.text.text, keys); break;
    case SDL_QUIT: onClose(pc, keys); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        onClose(pc, keys);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        showShownPicture();
      }
      break;
    default: break;
  }
}

// Every event waiting, without waiting; answers how many keys arrived.
int drainEvents(Pc& pc) {
  int keys = 0;
  SDL_Event e;
  while (session.active && SDL_PollEvent(&e) == 1) serveEvent(pc, e, keys);
  if (takeSnapshotRequest()) takeSnapshot(pc);
  return keys;
}

void waitInputNow(Pc& pc, std::int64_t timeoutMs) {
  if (!session.active) return;
  session.pc = &pc;
  if (drainEvents(pc) > 0) return;
  if (timeoutMs == 0) {
    if (monotonicMs() - session.lastPresentMs >= kPollPresentMs) presentNow(pc);
    return;
  }
  const std::int64_t deadline = timeoutMs < 0 ? -1 : monotonicMs() + timeoutMs;
  for (;;) {
    const std::int64_t now = monotonicMs();
    if (deadline >= 0 && now >= deadline) return;
    std::int64_t wait = msToNextBlinkStep(now);
    if (deadline >= 0) wait = std::min(wait, deadline - now);
    SDL_Event e;
    int keys = 0;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait)) == 1) serveEvent(pc, e, keys);
    keys += drainEvents(pc);
    if (!session.active || keys > 0) return;
    presentNow(pc);  // the blink phase may have changed
  }
}

void soundNow(const Tone& tone) { queueTone(session.audio, tone); }

// The window is shown only once its renderer exists: an OpenGL renderer
// makes SDL create the X window anew, and the first one would flash up
// and vanish.
bool createWindow(std::string& why) {
  session.window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kPictureWidth,
                                    kPictureHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (session.window != nullptr) session.renderer = SDL_CreateRenderer(session.window, -1, 0);
  if (session.renderer != nullptr)
    session.texture = SDL_CreateTexture(session.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        kPictureWidth, kPictureHeight);
  if (session.texture != nullptr) {
    SDL_ShowWindow(session.window);
    return true;
  }
  why = SDL_GetError();
  if (session.renderer != nullptr) SDL_DestroyRenderer(session.renderer);
  if (session.window != nullptr) SDL_DestroyWindow(session.window);
  session.renderer = nullptr;
  session.window = nullptr;
  return false;
}

void closeWindow(bool detachPc) {
  if (!session.active) return;
  session.active = false;
  restoreSnapshotSignal();
  closeAudio(session.audio);
  SDL_DestroyTexture(session.texture);
  SDL_DestroyRenderer(session.renderer);
  SDL_DestroyWindow(session.window);
  session.texture = nullptr;
  session.renderer = nullptr;
  session.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  if (detachPc && session.pc != nullptr) session.pc->host = Host{};
  session.pc = nullptr;
  session.shown = Picture{};
}

void stopAtExit() { closeWindow(false); }

// A display to open the window on. Without one SDL would fall back to its
// invisible offscreen driver (or take over a console by KMS/DRM); a user
// who wants a particular driver names it in SDL_VIDEODRIVER.
bool displayNamed() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

bool startWindow(Pc& pc, std::string& why) {
  if (session.active) return true;
  // The program's own signals stay the program's: SDL must not turn
  // SIGINT and SIGTERM into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (!displayNamed()) {
    why = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (!createWindow(why)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  session.active = true;
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    std::atexit(stopAtExit);
    atExitInstalled = true;
  }
  session.face = loadCp437Font8x16();
  openAudio(session.audio);
  installSnapshotSignal();
  SDL_StartTextInput();

  session.pc = &pc;
  pc.host.present = [](const Pc& p) { presentNow(p); };
  pc.host.waitInput = [](Pc& p, std::int64_t timeoutMs) { waitInputNow(p, timeoutMs); };
  pc.host.monotonicMs = monotonicMs;
  pc.host.utcNowMs = systemUnixMs;
  pc.host.sound = soundNow;
  pc.host.bell = ringBell;
  pc.host.canSound = canSound;
  presentNow(pc, true);
  return true;
}

void stopWindow() { closeWindow(true); }

}  // namespace platform
