// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of bench/sgp4: the same element sets, times and station as
// the C++ benchmark, through satellite.js's public API (twoline2satrec,
// sgp4, gstime, eciToEcf, ecfToLookAngles), with the range rate computed
// from the Earth-fixed velocity the same way as sgp4::lookAngles does.
// Usage: node bench.js JOB.json; prints one JSON line {points, seconds, checksum}.
'use strict';
const fs = require('fs');
const satellite = require('satellite.js');

const job = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const deg = Math.PI / 180;
const observer = {latitude: job.station.latitudeDeg * deg, longitude: job.station.eastLongitudeDeg * deg,
                  height: job.station.heightKm};
const stationEcf = satellite.geodeticToEcf(observer);
const omega = 7.292115146706979e-5;  // rad/s, as on the C++ side
const sets = job.sets.map(s => ({satrec: satellite.twoline2satrec(s.line1, s.line2), times: s.times}));

function onePass() {
  let points = 0, checksum = 0;
  for (const {satrec, times} of sets) {
    for (const t of times) {
      const pv = satellite.sgp4(satrec, t);
      const gmst = satellite.gstime(satrec.jdsatepoch + t / 1440.0);
      const r = satellite.eciToEcf(pv.position, gmst);
      const v = satellite.eciToEcf(pv.velocity, gmst);
      const look = satellite.ecfToLookAngles(observer, r);
      const rx = r.x - stationEcf.x, ry = r.y - stationEcf.y, rz = r.z - stationEcf.z;
      const vx = v.x + omega * r.y, vy = v.y - omega * r.x;
      const rangeRate = (rx * vx + ry * vy + rz * v.z) / look.rangeSat;
      checksum += look.azimuth + look.elevation + rangeRate;
      ++points;
    }
  }
  return {points, checksum};
}

let points = 0, checksum = 0;
onePass();  // warm-up: let the JIT compile the hot paths first
const start = process.hrtime.bigint();
let seconds = 0;
do {
  const r = onePass();
  points += r.points;
  checksum += r.checksum;
  seconds = Number(process.hrtime.bigint() - start) / 1e9;
} while (seconds < job.minSeconds);
console.log(JSON.stringify({points, seconds, checksum}));
