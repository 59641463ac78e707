#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the world of vellor serve's map page: the land of Natural Earth
// (public domain, npm package world-atlas, the same source as SATMAP.DAT) as
// one SVG path in an equirectangular projection, x = east longitude,
// y = -latitude, both in degrees, to 0.1 degree. The page draws the
// satellites on the same axes.
//
//   node webmap.js ../../src/web/page/world.svg [--scale 110m|50m]
"use strict";

const fs = require("fs");
const topojson = require("topojson-client");

const args = process.argv.slice(2);
const out = args[0];
const scaleAt = args.indexOf("--scale");
const scale = scaleAt >= 0 ? args[scaleAt + 1] : "110m";
if (!out) {
  console.error("usage: node webmap.js OUT.svg [--scale 110m|50m]");
  process.exit(2);
}

const topology = require(`world-atlas/land-${scale}.json`);
const land = topojson.feature(topology, topology.objects.land);

const tenth = (v) => (Math.round(v * 10) / 10).toString();
// A ring that crosses the date line is made continuous (its longitudes may
// then run past 180 or below -180) and drawn once more a turn to the other
// side, so that the view box, which ends at -180 and 180, clips both copies.
function pathOf(ring, shift) {
  let d = "";
  let last = "";
  for (const [lon, lat] of ring) {
    const p = `${tenth(lon + shift)} ${tenth(-lat)}`;
    if (p === last) continue;
    d += (d ? "L" : "M") + p;
    last = p;
  }
  return d + "Z";
}
const rings = [];
for (const f of land.features) {
  const polygons = f.geometry.type === "Polygon" ? [f.geometry.coordinates] : f.geometry.coordinates;
  for (const polygon of polygons) {
    for (const raw of polygon) {
      const ring = [];
      for (const [lon, lat] of raw) {
        let l = lon;
        if (ring.length) {
          const prev = ring[ring.length - 1][0];
          while (l - prev > 180) l -= 360;
          while (l - prev < -180) l += 360;
        }
        ring.push([l, lat]);
      }
      rings.push(pathOf(ring, 0));
      const lons = ring.map((p) => p[0]);
      if (Math.max(...lons) > 180) rings.push(pathOf(ring, -360));
      if (Math.min(...lons) < -180) rings.push(pathOf(ring, 360));
    }
  }
}
const svg =
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="-180 -90 360 180">` +
  `<path class="land" d="${rings.join("")}"/></svg>\n`;
fs.writeFileSync(out, svg);
console.error(`${out}: ${rings.length} rings, ${svg.length} bytes`);
