// SPDX-License-Identifier: GPL-3.0-or-later
// What the radio is tuned to each second, from a transmitter of the
// satellite and the range rate: plain numbers in, the frequencies to send
// out, tested without a daemon.
//
// Frequencies are Hz. The satellite frame is what the satellite sends or
// hears; the ground frame what the station hears or must send; the radio's
// dial is the ground frequency minus the converter's local oscillator (a
// down-converter before the receiver, a transverter after the transmitter).
// First-order Doppler: heard = f (1 - rr / c), to be sent = f / (1 - rr / c),
// rr the range rate (km/s, positive while the range grows), c the speed of
// light (km/s).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tracking {

struct RadioTransmitter {
  std::string description;
  // A fixed downlink (beacon, FM transceiver): low == high. A linear
  // transponder: the passband, and the uplink passband it answers.
  double downlinkLowHz = 0, downlinkHighHz = 0;
  std::optional<double> uplinkLowHz, uplinkHighHz;
  bool invert = false;  // the uplink's low edge comes down at the downlink's high edge
};

bool isLinear(const RadioTransmitter& t);

struct RadioSettings {
  double dopplerStepHz = 10;  // a frequency is sent when it moved at least this much
  double downlinkLoHz = 0;    // the down-converter's local oscillator
  double uplinkLoHz = 0;      // the transverter's
};

struct RadioPlan {
  RadioTransmitter transmitter;
  RadioSettings settings;
  double satelliteDownlinkHz = 0;  // where in the passband the operator listens (satellite frame)
  std::optional<std::int64_t> sentDownlinkDialHz, sentUplinkDialHz;  // on this connection
  bool edgeSaid = false;  // "held at the passband's edge" said for this excursion
};

RadioPlan makeRadioPlan(const RadioTransmitter& t, const RadioSettings& s);

// A new connection to the radio: everything is sent again.
void radioReconnected(RadioPlan& p);

struct RadioSecond {
  std::optional<std::int64_t> downlinkDialHz, uplinkDialHz;  // to send now ("F", "I")
  double satelliteDownlinkHz = 0, satelliteUplinkHz = 0;     // the satellite-frame frequencies of this second
  std::optional<std::string> note;                           // said once: the dial was held at an edge
};

// The uplink frequency (satellite frame) that answers a downlink one of a
// linear transponder: the same offset from the passband's edge, mirrored
// when it inverts.
double matchingUplinkHz(const RadioTransmitter& t, double satelliteDownlinkHz);

// One second: `rangeRateKmS` now, `rangeRateChangeKmS` over one second (for
// telling the operator's dial from the Doppler's own drift), and on a
// linear transponder the dial as read from the radio before this update.
RadioSecond planRadioSecond(RadioPlan& p, double rangeRateKmS, double rangeRateChangeKmS, double lightKmS,
                            std::optional<double> dialReadHz);

}  // namespace tracking
