// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracking/radio_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tracking {

namespace {

double heard(double f, double rr, double c) { return f * (1.0 - rr / c); }
double toSend(double f, double rr, double c) { return f / (1.0 - rr / c); }

// With nothing sent on this connection the answer is yes, so the first second sends. With a step
// of 10, a dial sent as 145800000 is left at 145800009 and replaced at 145800010.
bool moved(std::optional<std::int64_t> sent, std::int64_t now, double stepHz) {
  return !sent || static_cast<double>(std::llabs(now - *sent)) >= stepHz;
}

}  // namespace

// Both uplink edges must be present here, which is what lets matchingUplinkHz dereference them
// without a test of its own.
bool isLinear(const RadioTransmitter& t) {
  return t.downlinkHighHz > t.downlinkLowHz && t.uplinkLowHz && t.uplinkHighHz && *t.uplinkHighHz > *t.uplinkLowHz;
}

RadioPlan makeRadioPlan(const RadioTransmitter& t, const RadioSettings& s) {
  RadioPlan p;
  p.transmitter = t;
  p.settings = s;
  // A run starts in the middle of the passband (on the one frequency of a fixed downlink).
  p.satelliteDownlinkHz = (t.downlinkLowHz + std::max(t.downlinkHighHz, t.downlinkLowHz)) / 2;
  return p;
}

void radioReconnected(RadioPlan& p) {
  p.sentDownlinkDialHz.reset();
  p.sentUplinkDialHz.reset();
}

// Call it for a linear transmitter. With a downlink of 145900000 to 146000000 and an uplink of
// 435100000 to 435200000, 145920000 lies 20000 above the edge and gives 435180000 inverted,
// 435120000 otherwise.
double matchingUplinkHz(const RadioTransmitter& t, double satelliteDownlinkHz) {
  const double offset = satelliteDownlinkHz - t.downlinkLowHz;
  return t.invert ? *t.uplinkHighHz - offset : *t.uplinkLowHz + offset;
}

RadioSecond planRadioSecond(RadioPlan& p, double rangeRateKmS, double rangeRateChangeKmS, double lightKmS,
                            std::optional<double> dialReadHz) {
  const RadioTransmitter& t = p.transmitter;
  RadioSecond s;
  if (isLinear(t) && dialReadHz && p.sentDownlinkDialHz) {
    // The dial differs from what was sent by more than one second of
    // Doppler drift: the operator turned it, and that is the new place in
    // the passband.
    const double drift = std::abs(p.satelliteDownlinkHz * rangeRateChangeKmS / lightKmS);
    // The floor of 1 Hz keeps the rounding of the sent dial from passing for a turn of the knob
    // when the drift is nearly zero.
    if (std::abs(*dialReadHz - static_cast<double>(*p.sentDownlinkDialHz)) > std::max(drift, 1.0)) {
      // The inverse of heard(): the oscillator is added back first, then the Doppler factor is
      // divided out to reach the satellite frame.
      double wanted = (*dialReadHz + p.settings.downlinkLoHz) / (1.0 - rangeRateKmS / lightKmS);
      const double held = std::clamp(wanted, t.downlinkLowHz, t.downlinkHighHz);
      if (held != wanted && !p.edgeSaid) {
        char text[160];
        std::snprintf(text, sizeof text, "%.0f Hz is outside the passband of %s (%.0f to %.0f Hz): held at its edge",
                      wanted, t.description.c_str(), t.downlinkLowHz, t.downlinkHighHz);
        s.note = text;
        p.edgeSaid = true;
      } else if (held == wanted) {
        p.edgeSaid = false;
      }
      p.satelliteDownlinkHz = held;
    }
  }
  s.satelliteDownlinkHz = p.satelliteDownlinkHz;
  const auto down = std::llround(heard(p.satelliteDownlinkHz, rangeRateKmS, lightKmS) - p.settings.downlinkLoHz);
  // A low edge of 0 means no downlink. The sent value changes only together with a send, so small
  // drifts add up against it until they reach the step.
  if (t.downlinkLowHz > 0 && moved(p.sentDownlinkDialHz, down, p.settings.dopplerStepHz)) {
    s.downlinkDialHz = down;
    p.sentDownlinkDialHz = down;
  }
  std::optional<double> upSatellite;
  if (isLinear(t))
    upSatellite = matchingUplinkHz(t, p.satelliteDownlinkHz);
  else if (t.uplinkLowHz)
    upSatellite = *t.uplinkLowHz;
  if (upSatellite) {
    s.satelliteUplinkHz = *upSatellite;
    const auto up = std::llround(toSend(*upSatellite, rangeRateKmS, lightKmS) - p.settings.uplinkLoHz);
    if (moved(p.sentUplinkDialHz, up, p.settings.dopplerStepHz)) {
      s.uplinkDialHz = up;
      p.sentUplinkDialHz = up;
    }
  }
  return s;
}

}  // namespace tracking
