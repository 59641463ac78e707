// SPDX-License-Identifier: GPL-3.0-or-later
// The page of vellor serve. Everything comes from the program's own JSON
// API (/api/v1/...); the live part from its event stream, or from polling
// /api/v1/now once a second when the stream is closed.
"use strict";

const state = {
  station: null,
  satellites: [],       // from /api/v1/satellites
  now: null,            // the last /api/v1/now snapshot
  clockOffsetMs: 0,     // the program's clock minus the browser's
  passes: [],           // the pass list of the chosen span
  selected: null,       // the satellite's name
  selectedPass: null,   // the pass drawn on the sky view
  track: null,          // the selected pass's look angles
  ground: null,         // the selected satellite's ground track
  local: localStorage.getItem("vellor.local") === "1",
  polling: null,
  follow: null,
};

const C_KM_S = 299792.458;  // the speed of light, km/s
const $ = (id) => document.getElementById(id);
const SVG = "http://www.w3.org/2000/svg";

function svgEl(name, attrs, parent) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

async function getJson(path) {
  const r = await fetch(path, { cache: "no-store" });
  if (!r.ok) throw new Error(`${path}: ${r.status}`);
  return r.json();
}

// ----- time -----------------------------------------------------------------

function programNowMs() { return Date.now() + state.clockOffsetMs; }

function two(n) { return String(n).padStart(2, "0"); }

function formatTime(iso, withDate) {
  const d = new Date(iso);
  const parts = state.local
    ? [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()]
    : [d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds()];
  const time = `${two(parts[3])}:${two(parts[4])}:${two(parts[5])}`;
  return withDate ? `${parts[0]}-${two(parts[1])}-${two(parts[2])} ${time}` : time;
}

function zoneName() { return state.local ? "local" : "UTC"; }

// "12:34" under an hour, "1:02:33" above.
function countdown(seconds) {
  const s = Math.max(0, Math.round(seconds));
  const h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60), r = s % 60;
  return h > 0 ? `${h}:${two(m)}:${two(r)}` : `${m}:${two(r)}`;
}

function durationText(seconds) {
  const m = Math.floor(seconds / 60), s = seconds % 60;
  return `${m}:${two(s)}`;
}

// ----- the sky view ----------------------------------------------------------

// Zenith at the centre, the horizon at radius 100, north up, east right.
function skyPoint(azDeg, elDeg) {
  const r = (90 - Math.max(elDeg, 0)) / 90 * 100;
  const a = azDeg * Math.PI / 180;
  return [r * Math.sin(a), -r * Math.cos(a)];
}

function drawSkyGrid() {
  const g = $("sky-grid");
  svgEl("circle", { class: "horizon", r: 100 }, g);
  for (const el of [30, 60]) svgEl("circle", { class: "ring", r: (90 - el) / 90 * 100 }, g);
  svgEl("line", { class: "ring", x1: -100, y1: 0, x2: 100, y2: 0 }, g);
  svgEl("line", { class: "ring", x1: 0, y1: -100, x2: 0, y2: 100 }, g);
  for (const [t, x, y] of [["N", 0, -105], ["E", 105, 0], ["S", 0, 105], ["W", -105, 0]]) {
    const e = svgEl("text", { class: "compass", x, y }, g);
    e.textContent = t;
  }
}

function drawSkySatellites() {
  const g = $("sky-sats");
  g.replaceChildren();
  if (!state.now) return;
  for (const s of state.now.satellites) {
    if (s.elevation_deg < 0) continue;
    const [x, y] = skyPoint(s.azimuth_deg, s.elevation_deg);
    const chosen = s.satellite === state.selected;
    const dot = svgEl("circle", {
      class: `sat${s.sunlit ? " sunlit" : ""}${chosen ? " chosen" : ""}`, cx: x.toFixed(2), cy: y.toFixed(2),
      r: chosen ? 3 : 2.2, "data-sat": s.satellite, "data-az": s.azimuth_deg, "data-el": s.elevation_deg,
    }, g);
    dot.addEventListener("click", () => select(s.satellite));
    const label = svgEl("text", { class: "sat-name", x: (x + 3).toFixed(2), y: (y - 2).toFixed(2) }, g);
    label.textContent = s.satellite;
  }
}

function drawSkyTrack() {
  const g = $("sky-track");
  g.replaceChildren();
  const t = state.track;
  if (!t || !t.points.length) return;
  // The track in runs of sunlit and shadowed points, the shadow dashed.
  let run = [], sunlit = t.points[0].sunlit;
  const flush = () => {
    if (run.length > 1)
      svgEl("polyline", { class: sunlit ? "track-sunlit" : "track-shadow", points: run.join(" "),
                          "data-sunlit": String(sunlit) }, g);
  };
  for (const p of t.points) {
    const xy = skyPoint(p.azimuth_deg, p.elevation_deg).map((v) => v.toFixed(2)).join(",");
    if (p.sunlit !== sunlit) {
      run.push(xy);
      flush();
      run = [xy];
      sunlit = p.sunlit;
    } else {
      run.push(xy);
    }
  }
  flush();
  const pass = state.selectedPass;
  if (!pass) return;
  // AOS and LOS where the track begins and ends (a pass already up at the
  // start of the list begins above the horizon), TCA at the highest point.
  const first = t.points[0], last = t.points[t.points.length - 1];
  const marks = [["AOS", first.azimuth_deg, first.elevation_deg], ["TCA", pass.tca_azimuth_deg, pass.max_elevation_deg],
                 ["LOS", last.azimuth_deg, last.elevation_deg]];
  for (const [name, az, el] of marks) {
    const [x, y] = skyPoint(az, el);
    svgEl("circle", { class: "mark", cx: x.toFixed(2), cy: y.toFixed(2), r: 2, "data-mark": name }, g);
    const e = svgEl("text", { class: "mark-label", x: (x + 3).toFixed(2), y: (y + 6).toFixed(2) }, g);
    e.textContent = name;
  }
}

// ----- the map ---------------------------------------------------------------

async function loadWorld() {
  const r = await fetch("/world.svg");
  const text = await r.text();
  const doc = new DOMParser().parseFromString(text, "image/svg+xml");
  const path = doc.querySelector("path");
  if (path) svgEl("path", { class: "land", d: path.getAttribute("d") }, $("map-land"));
}

function mapPoint(lat, lon) { return [lon, -lat]; }

// A polyline on the map, split where it crosses the date line.
function mapLines(points, cls, parent) {
  let run = [], last = null;
  const flush = () => { if (run.length > 1) svgEl("polyline", { class: cls, points: run.join(" ") }, parent); };
  for (const [lat, lon] of points) {
    if (last !== null && Math.abs(lon - last) > 180) { flush(); run = []; }
    run.push(mapPoint(lat, lon).map((v) => v.toFixed(2)).join(","));
    last = lon;
  }
  flush();
}

// The circle on the Earth from which the satellite is above the horizon:
// angular radius acos(R / (R + h)), R the Earth's equatorial radius.
function footprint(latDeg, lonDeg, heightKm) {
  const R = 6378.137;
  const lambda = Math.acos(R / (R + Math.max(heightKm, 0)));
  const la = latDeg * Math.PI / 180, lo = lonDeg * Math.PI / 180;
  const pts = [];
  for (let i = 0; i <= 90; i++) {
    const b = i / 90 * 2 * Math.PI;
    const lat2 = Math.asin(Math.sin(la) * Math.cos(lambda) + Math.cos(la) * Math.sin(lambda) * Math.cos(b));
    const lon2 = lo + Math.atan2(Math.sin(b) * Math.sin(lambda) * Math.cos(la),
                                 Math.cos(lambda) - Math.sin(la) * Math.sin(lat2));
    pts.push([lat2 * 180 / Math.PI, ((lon2 * 180 / Math.PI + 540) % 360) - 180]);
  }
  return pts;
}

// The night side: every point more than 90 degrees from the subsolar point.
function nightPath(sunLat, sunLon) {
  const d = sunLat * Math.PI / 180;
  const tanD = Math.tan(Math.abs(d) < 1e-6 ? 1e-6 : d);
  const pts = [];
  for (let lon = -180; lon <= 180; lon += 2) {
    const h = (lon - sunLon) * Math.PI / 180;
    const lat = Math.atan(-Math.cos(h) / tanD) * 180 / Math.PI;
    pts.push(`${lon},${(-lat).toFixed(2)}`);
  }
  // Close over the pole that is dark: the south pole when the Sun is north.
  const poleY = sunLat >= 0 ? 90 : -90;
  return `M-180,${poleY}L${pts.join("L")}L180,${poleY}Z`;
}

function drawMap() {
  const sats = $("map-sats");
  sats.replaceChildren();
  const now = state.now;
  if (!now) return;
  if (now.sun) $("map-night").setAttribute("d", nightPath(now.sun.latitude_deg, now.sun.longitude_deg));
  const fp = $("map-footprint");
  fp.replaceChildren();
  for (const s of now.satellites) {
    const [x, y] = mapPoint(s.latitude_deg, s.longitude_deg);
    const chosen = s.satellite === state.selected;
    const dot = svgEl("circle", { class: `sat${chosen ? " chosen" : ""}`, cx: x.toFixed(2), cy: y.toFixed(2),
                                  r: chosen ? 2 : 1.2, "data-sat": s.satellite }, sats);
    dot.addEventListener("click", () => select(s.satellite));
    const label = svgEl("text", { class: "sat-name", x: (x + 2).toFixed(2), y: (y - 1).toFixed(2) }, sats);
    label.textContent = s.satellite;
    if (chosen && s.height_km !== undefined) {
      const pts = footprint(s.latitude_deg, s.longitude_deg, s.height_km);
      mapLines(pts, "footprint", fp);
    }
  }
}

function drawStation() {
  const g = $("map-station");
  g.replaceChildren();
  if (!state.station) return;
  const [x, y] = mapPoint(state.station.latitude_deg, state.station.longitude_deg);
  svgEl("rect", { class: "station-mark", x: x - 1.5, y: y - 1.5, width: 3, height: 3 }, g);
}

function drawGroundTrack() {
  const g = $("map-ground");
  g.replaceChildren();
  if (!state.ground) return;
  mapLines(state.ground.points.map((p) => [p.latitude_deg, p.longitude_deg]), "ground", g);
}

// ----- the pass list -----------------------------------------------------------

function passRows() {
  const tbody = $("passes").querySelector("tbody");
  const nowMs = programNowMs();
  const rows = [];
  for (const p of state.passes) {
    const aos = Date.parse(p.aos), los = Date.parse(p.los);
    if (los < nowMs) continue;
    rows.push({ p, aos, los, up: aos <= nowMs });
  }
  // The passes in progress first, then by AOS.
  rows.sort((a, b) => (b.up - a.up) || (a.aos - b.aos));
  const key = rows.map((r) => r.p.satellite + r.p.aos).join("|");
  if (tbody.dataset.key !== key) {
    tbody.replaceChildren();
    for (const r of rows) {
      const tr = document.createElement("tr");
      tr.dataset.sat = r.p.satellite;
      tr.dataset.aos = r.p.aos;
      for (let i = 0; i < 6; i++) tr.appendChild(document.createElement("td"));
      tr.addEventListener("click", () => select(r.p.satellite, r.p));
      tbody.appendChild(tr);
    }
    tbody.dataset.key = key;
  }
  const trs = tbody.querySelectorAll("tr");
  rows.forEach((r, i) => {
    const tds = trs[i].children;
    tds[0].textContent = r.p.satellite;
    tds[1].textContent = formatTime(r.p.aos, false);
    tds[1].title = formatTime(r.p.aos, true) + " " + zoneName();
    if (r.up) {
      const s = state.now && state.now.satellites.find((x) => x.satellite === r.p.satellite);
      tds[2].textContent = s ? `up ${s.elevation_deg.toFixed(1)}°` : "up";
    } else {
      tds[2].textContent = "in " + countdown((r.aos - nowMs) / 1000);
    }
    tds[3].textContent = r.p.max_elevation_deg.toFixed(1) + "°";
    tds[4].textContent = durationText(r.p.duration_s);
    tds[5].textContent = sunText(r.p);
    trs[i].classList.toggle("up", r.up);
    trs[i].classList.toggle("selected", r.p.satellite === state.selected &&
                                         (!state.selectedPass || state.selectedPass.aos === r.p.aos));
  });
}

function sunText(p) {
  if (p.visible) return "visible";
  const s = [p.sunlit_at_aos, p.sunlit_at_tca, p.sunlit_at_los];
  if (s.every((v) => v === undefined)) return "";
  if (s.every(Boolean)) return "sunlit";
  if (s.some(Boolean)) return "partly";
  return "shadow";
}

async function loadPasses() {
  const hours = $("span").value;
  const doc = await getJson(`/api/v1/passes?hours=${hours}`);
  state.passes = doc.passes;
  document.body.dataset.spanStart = doc.span.start;
  document.body.dataset.spanHours = hours;
  passRows();
}

// ----- the selected satellite --------------------------------------------------

function currentOrNextPass(name) {
  const nowMs = programNowMs();
  return state.passes.find((p) => p.satellite === name && Date.parse(p.los) >= nowMs) || null;
}

async function select(name, pass) {
  state.selected = name;
  state.selectedPass = pass || currentOrNextPass(name);
  state.track = null;
  state.ground = null;
  $("sel-name").textContent = name;
  const q = encodeURIComponent(name);
  try {
    if (state.selectedPass) {
      const p = state.selectedPass;
      const span = (Date.parse(p.los) - Date.parse(p.aos)) / 1000;
      const step = Math.max(1, Math.ceil(span / 300));
      state.track = await getJson(`/api/v1/track?sat=${q}&from=${p.aos}&to=${p.los}&step=${step}`);
    }
    const from = new Date(programNowMs() - 45 * 60000).toISOString().replace(/\.\d+Z$/, "Z");
    const to = new Date(programNowMs() + 95 * 60000).toISOString().replace(/\.\d+Z$/, "Z");
    state.ground = await getJson(`/api/v1/track?sat=${q}&from=${from}&to=${to}&step=30`);
  } catch (e) {
    console.warn(e);
  }
  drawSkyTrack();
  drawGroundTrack();
  redrawLive();
}

function showSelected() {
  const s = state.now && state.now.satellites.find((x) => x.satellite === state.selected);
  const sat = state.satellites.find((x) => x.name === state.selected);
  const set = (id, text) => { $(id).textContent = text; };
  if (!s) {
    for (const id of ["sel-az", "sel-el", "sel-range", "sel-rate", "sel-down", "sel-up", "sel-sunlit"]) set(id, "-");
  } else {
    set("sel-az", s.azimuth_deg.toFixed(1) + "°");
    set("sel-el", s.elevation_deg.toFixed(1) + "°");
    set("sel-range", s.range_km.toFixed(0) + " km");
    set("sel-rate", s.range_rate_km_s.toFixed(3) + " km/s");
    set("sel-sunlit", s.sunlit ? "yes" : "no");
    const k = s.range_rate_km_s / C_KM_S;
    const down = sat && sat.downlink_mhz, up = sat && sat.uplink_mhz;
    // Heard on the ground: f (1 - rate/c); sent so the satellite hears f: f / (1 - rate/c).
    set("sel-down", down ? `${(down * (1 - k)).toFixed(6)} MHz (${down} MHz)` : "-");
    set("sel-up", up ? `${(up / (1 - k)).toFixed(6)} MHz (${up} MHz)` : "-");
  }
  const next = state.selected && state.passes.find((p) => p.satellite === state.selected &&
                                                       Date.parse(p.aos) > programNowMs());
  set("sel-aos", next ? `${formatTime(next.aos, true)} ${zoneName()} (in ${countdown((Date.parse(next.aos) - programNowMs()) / 1000)})` : "-");
}

// ----- rotator and radio ----------------------------------------------------------

function showFollow() {
  const f = state.follow;
  if (!f || !f.configured) { $("rig").hidden = true; return; }
  $("rig").hidden = false;
  $("rig-sat").textContent = f.satellite || "-";
  $("rig-sent").textContent = [f.rotator, f.radio].filter(Boolean).join("   ") || "-";
}

async function follow() {
  if (!state.selected) { $("rig-message").textContent = "Select a satellite first."; return; }
  const token = localStorage.getItem("vellor.token");
  if (!token) { $("token-form").hidden = false; $("token").focus(); return; }
  const r = await fetch("/api/v1/follow", {
    method: "POST", headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: JSON.stringify({ sat: state.selected }),
  });
  if (r.status === 401) {
    localStorage.removeItem("vellor.token");
    $("rig-message").textContent = "The access token was not accepted.";
    $("token-form").hidden = false;
    return;
  }
  const body = await r.json().catch(() => ({}));
  $("rig-message").textContent = r.ok ? `Following ${body.satellite}.` : (body.error || `error ${r.status}`);
  state.follow = await getJson("/api/v1/follow");
  showFollow();
}

// ----- the live part --------------------------------------------------------------

function takeNow(now) {
  state.now = now;
  state.clockOffsetMs = Date.parse(now.time) - Date.now();
  if (now.follow) state.follow = now.follow;
  redrawLive();
}

function redrawLive() {
  const nowIso = new Date(programNowMs()).toISOString();
  $("clock").textContent = `${formatTime(nowIso, true)} ${zoneName()}`;
  drawSkySatellites();
  drawMap();
  passRows();
  showSelected();
  showFollow();
}

function startPolling() {
  if (state.polling) return;
  $("link").textContent = "polling";
  state.polling = setInterval(async () => {
    try { takeNow(await getJson("/api/v1/now")); } catch (e) { $("link").textContent = "no answer"; }
  }, 1000);
}

function startEvents() {
  if (!window.EventSource) { startPolling(); return; }
  const es = new EventSource("/api/v1/events");
  es.addEventListener("open", () => { $("link").textContent = "live"; });
  es.addEventListener("now", (e) => takeNow(JSON.parse(e.data)));
  const refresh = () => loadPasses().catch(console.warn);
  es.addEventListener("aos", refresh);
  es.addEventListener("los", refresh);
  es.addEventListener("bye", () => { es.close(); startPolling(); });
  // A closed stream (the program ended it, a proxy dropped it): poll instead.
  es.addEventListener("error", () => { if (es.readyState === EventSource.CLOSED) startPolling(); else { es.close(); startPolling(); } });
}

async function start() {
  drawSkyGrid();
  $("local-time").checked = state.local;
  $("local-time").addEventListener("change", (e) => {
    state.local = e.target.checked;
    localStorage.setItem("vellor.local", state.local ? "1" : "0");
    redrawLive();
  });
  $("span").addEventListener("change", () => loadPasses().catch(console.warn));
  $("follow").addEventListener("click", () => follow().catch(console.warn));
  $("token-form").addEventListener("submit", (e) => {
    e.preventDefault();
    localStorage.setItem("vellor.token", $("token").value.trim());
    $("token-form").hidden = true;
    follow().catch(console.warn);
  });
  loadWorld().catch(console.warn);
  state.station = await getJson("/api/v1/station");
  $("station").textContent = [state.station.callsign, state.station.location].filter(Boolean).join(" ");
  drawStation();
  state.satellites = (await getJson("/api/v1/satellites")).satellites;
  takeNow(await getJson("/api/v1/now"));
  state.follow = await getJson("/api/v1/follow");
  await loadPasses();
  if (state.passes.length) await select(state.passes[0].satellite, state.passes[0]);
  setInterval(redrawLive, 1000);  // the countdowns, between the snapshots
  startEvents();
  document.body.dataset.ready = "1";
}

start().catch((e) => { $("link").textContent = "error: " + e.message; console.error(e); });
