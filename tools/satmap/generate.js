#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Draws SATMAP.DAT, the world map of the GRAPH display: the coastlines of
// Natural Earth's land polygons (public domain, npm package world-atlas) as
// one-pixel outlines on the 640 x 200 two-colour CGA screen, saved as a
// memory-image file (7-byte header, then the 16384 bytes of video memory).
//
//   node generate.js OUT.DAT [--scale 110m|50m] [--png PREVIEW.png]
//
// The projection is the one the tracking display uses for its marks:
//   y = (90 - lat) * 0.7111 + 3                      (90 N at row 3)
//   x = 477 - 1.7444 * W   for W <= 270, W = west longitude 0..360
//   x = 1105 - 1.7444 * W  for W > 270               (Greenwich at column 477)
// both rounded to the nearest whole number, a half to the even one.
"use strict";

const fs = require("fs");
const zlib = require("zlib");
const topojson = require("topojson-client");

const WIDTH = 640;
const HEIGHT = 200;
const IMAGE_BYTES = 16384;
const ODD_ROW_OFFSET = 0x2000;
const BYTES_PER_ROW = 80;
// Text row r of the graphics screen covers pixel rows 8(r-1)..8r-1. Row 1
// holds the key legend; rows 20-25 the station, headers and data line; the
// saved map image covers pixel rows 0..144. The coastlines keep to 8..144.
const FIRST_MAP_ROW = 8;
const LAST_MAP_ROW = 144;
// The map strip between the two edges of the projection (90 E on both).
const FIRST_MAP_COLUMN = 6;
const LAST_MAP_COLUMN = 634;

function roundHalfEven(v) {
  const f = Math.floor(v);
  const d = v - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return f % 2 === 0 ? f : f + 1;
}

// East longitude (-180..180 or beyond) to west longitude 0..360.
function westLongitude(eastDeg) {
  let w = -eastDeg % 360;
  if (w < 0) w += 360;
  return w;
}

function projectToMap(latDeg, westDeg) {
  const y = roundHalfEven((90 - latDeg) * 0.7111 + 3);
  const x = westDeg <= 270 ? roundHalfEven(477 - 1.7444 * westDeg)
                           : roundHalfEven(1105 - 1.7444 * westDeg);
  return [x, y];
}

function newBitmap() {
  return new Uint8Array(WIDTH * HEIGHT);
}

function setPixel(bitmap, x, y) {
  if (x < FIRST_MAP_COLUMN || x > LAST_MAP_COLUMN) return;
  if (y < FIRST_MAP_ROW || y > LAST_MAP_ROW) return;
  bitmap[y * WIDTH + x] = 1;
}

// Natural Earth cuts the land polygons along the antimeridian and closes
// Antarctica along its southern limit; those edges are not coastline.
function isArtificialEdge(a, b, southLimitDeg) {
  const onAntimeridian = Math.abs(Math.abs(a[0]) - 180) < 1e-6 &&
                         Math.abs(Math.abs(b[0]) - 180) < 1e-6;
  const onSouthLimit = a[1] < southLimitDeg + 0.01 && b[1] < southLimitDeg + 0.01;
  return onAntimeridian || onSouthLimit;
}

// Samples the great-circle-free straight segment in (lon, lat) densely
// enough (half a pixel) that the plotted samples join into a line; each
// sample is projected on its own, so a segment across the 90 E edge simply
// leaves the strip at one side and enters it at the other.
function drawSegment(bitmap, a, b) {
  let lon1 = a[0], lon2 = b[0];
  if (lon2 - lon1 > 180) lon2 -= 360;
  if (lon1 - lon2 > 180) lon2 += 360;
  const spanX = Math.abs(lon2 - lon1) * 1.7444;
  const spanY = Math.abs(b[1] - a[1]) * 0.7111;
  const steps = Math.max(1, Math.ceil(2 * Math.max(spanX, spanY)));
  for (let i = 0; i <= steps; i++) {
    const t = i / steps;
    const lon = lon1 + (lon2 - lon1) * t;
    const lat = a[1] + (b[1] - a[1]) * t;
    const [x, y] = projectToMap(lat, westLongitude(lon));
    setPixel(bitmap, x, y);
  }
}

function landRings(scale) {
  const topology = require(`world-atlas/land-${scale}.json`);
  const land = topojson.feature(topology, topology.objects.land);
  const rings = [];
  for (const feature of land.features) {
    const g = feature.geometry;
    const polygons = g.type === "Polygon" ? [g.coordinates] : g.coordinates;
    for (const polygon of polygons) for (const ring of polygon) rings.push(ring);
  }
  return rings;
}

function drawCoastlines(bitmap, scale) {
  const rings = landRings(scale);
  let southLimit = 90;
  for (const ring of rings) for (const p of ring) southLimit = Math.min(southLimit, p[1]);
  for (const ring of rings) {
    for (let i = 1; i < ring.length; i++) {
      if (!isArtificialEdge(ring[i - 1], ring[i], southLimit)) drawSegment(bitmap, ring[i - 1], ring[i]);
    }
  }
}

// CGA 640 x 200 layout: even rows at 80*(y/2), odd rows at 2000h + 80*(y/2),
// the leftmost pixel in the most significant bit.
function videoMemory(bitmap) {
  const mem = new Uint8Array(IMAGE_BYTES);
  for (let y = 0; y < HEIGHT; y++) {
    const rowBase = (y % 2 ? ODD_ROW_OFFSET : 0) + BYTES_PER_ROW * (y >> 1);
    for (let x = 0; x < WIDTH; x++) {
      if (bitmap[y * WIDTH + x]) mem[rowBase + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return mem;
}

// Memory-image file: type byte FDh, segment B800h, offset 0, length; then the bytes.
function memoryImageFile(mem) {
  const header = Buffer.alloc(7);
  header.writeUInt8(0xfd, 0);
  header.writeUInt16LE(0xb800, 1);
  header.writeUInt16LE(0x0000, 3);
  header.writeUInt16LE(mem.length, 5);
  return Buffer.concat([header, Buffer.from(mem)]);
}

// A grey-scale PNG for looking at the result: each CGA pixel 2 rows high
// (the mode's pixels are about twice as tall as wide), the text rows that
// the display writes on tinted, and check marks at known places in grey.
function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function previewPng(bitmap, marks) {
  const grey = new Uint8Array(WIDTH * HEIGHT);
  for (let y = 0; y < HEIGHT; y++) {
    const textRow = (y >> 3) + 1;
    const tint = textRow === 1 || textRow >= 20 ? 40 : 0;
    for (let x = 0; x < WIDTH; x++) grey[y * WIDTH + x] = bitmap[y * WIDTH + x] ? 255 : tint;
  }
  for (const [x, y] of marks) {
    for (let d = -2; d <= 2; d++) {
      if (x + d >= 0 && x + d < WIDTH) grey[y * WIDTH + x + d] = 140;
      if (y + d >= 0 && y + d < HEIGHT) grey[(y + d) * WIDTH + x] = 140;
    }
  }
  const rows = [];
  for (let y = 0; y < HEIGHT; y++) {
    const line = Buffer.alloc(1 + WIDTH);
    for (let x = 0; x < WIDTH; x++) line[1 + x] = grey[y * WIDTH + x];
    rows.push(line, line);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(WIDTH, 0);
  ihdr.writeUInt32BE(HEIGHT * 2, 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 0;  // grey scale
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, pngChunk("IHDR", ihdr),
                        pngChunk("IDAT", zlib.deflateSync(Buffer.concat(rows))),
                        pngChunk("IEND", Buffer.alloc(0))]);
}

// Places to check the map against: Greenwich on the equator, the Cape Verde
// peninsula (14.7 N, 17.5 W), Cape Horn (56 S, 67.3 W), Cape York (10.7 S,
// 142.5 E), the Bering Strait (66 N, 169 W).
const CHECK_POINTS = [[0, 0], [14.7, -17.5], [-56, -67.3], [-10.7, 142.5], [66, -169]];

function main(argv) {
  const args = argv.slice(2);
  let out = null, png = null, scale = "110m";
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--png") png = args[++i];
    else if (args[i] === "--scale") scale = args[++i];
    else out = args[i];
  }
  if (!out || !["110m", "50m"].includes(scale)) {
    console.error("usage: node generate.js OUT.DAT [--scale 110m|50m] [--png PREVIEW.png]");
    process.exit(2);
  }
  const bitmap = newBitmap();
  drawCoastlines(bitmap, scale);
  fs.writeFileSync(out, memoryImageFile(videoMemory(bitmap)));
  if (png) {
    const marks = CHECK_POINTS.map(([lat, lon]) => projectToMap(lat, westLongitude(lon)));
    fs.writeFileSync(png, previewPng(bitmap, marks));
  }
}

main(process.argv);
