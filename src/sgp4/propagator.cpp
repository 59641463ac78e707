// SPDX-License-Identifier: GPL-3.0-or-later
// SGP4/SDP4 from the equations of Spacetrack Report No. 3 (Hoots and
// Roehrich 1980) and AIAA 2006-6753 (Vallado et al. 2006). Symbol names
// follow the reports' (a0, eta, C1, ..., the lunar-solar s/z terms), so
// each line can be checked against the printed equation.
#include "sgp4/propagator.h"

#include <cmath>
#include <numbers>

namespace sgp4 {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTwoThirds = 2.0 / 3.0;
// xke = sqrt(mu) in Earth radii^1.5 per minute; Earth radii per minute -> km/s.
const double kXke = 60.0 / std::sqrt(kEarthRadiusKm * kEarthRadiusKm * kEarthRadiusKm / kMuKm3PerS2);
const double kKmPerSecondPerUnit = kEarthRadiusKm * kXke / 60.0;
constexpr double kJ3OverJ2 = kJ3 / kJ2;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kJulianDay1950 = 2433281.5;  // 0h on 0 January 1950, the deep-space time origin
constexpr double kEarthRotationRadPerMin = 4.37526908801129966e-3;

// GMST of Aoki et al. 1982 (the IAU 1982 expression), in seconds of time,
// T in Julian centuries of UT1 from J2000.0. At 0h UT1 it is
// 24110.54841 + 8640184.812866 T + 0.093104 T^2 - 6.2e-6 T^3; taken at any
// instant, the constant is its value at J2000.0 itself (12h UT1: 43200 s
// more) and the day's own turn, 86400 s of time per day of the century,
// joins the linear term.
constexpr double kJ2000JulianDay = 2451545.0;       // 2000 January 1, 12h UT1
constexpr double kDaysPerJulianCentury = 36525.0;   // days
constexpr double kGmstAtJ2000 = 67310.54841;        // s of time (24110.54841 + 43200)
constexpr double kGmstT1Turns = 876600.0 * 3600.0;  // s per century: 36525 days of 86400 s
constexpr double kGmstT1 = 8640184.812866;          // s per century
constexpr double kGmstT2 = 0.093104;                // s per century^2
constexpr double kGmstT3 = -6.2e-6;                 // s per century^3
constexpr double kTimeSecondsPerDegree = 240.0;     // 86400 s of time per 360 degrees

// Mean elements recovered from the Kozai mean motion of the element set
// (Hoots and Roehrich eqs. for a1, delta1, a0, delta0, n0'').
struct Recovered {
  double n0 = 0;  // Brouwer mean motion, rad/min
  double a0 = 0;  // semi-major axis, Earth radii
};

// Sine and cosine of x + d from those of x. A small d (every Kepler step
// after the first, and the short-period corrections, are well below 0.01
// rad) takes the Taylor series, exact to 1e-18 there, instead of a sincos:
// these are most of the cost of a point.
struct SinCos {
  double sin, cos;
};

SinCos turnedBy(SinCos x, double d) {
  double sinD, cosD;
  if (std::fabs(d) >= 0.01) {
    sinD = std::sin(d);
    cosD = std::cos(d);
  } else {
    double d2 = d * d;
    sinD = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0)));
    cosD = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0 * (1.0 - d2 / 56.0)));
  }
  return {x.sin * cosD + x.cos * sinD, x.cos * cosD - x.sin * sinD};
}

Recovered recoverBrouwer(double kozaiMotionRadPerMin, double e0, double cosI0) {
  double a1 = std::pow(kXke / kozaiMotionRadPerMin, kTwoThirds);
  double betaCubed = std::pow(1.0 - e0 * e0, 1.5);
  double d1 = 0.75 * kJ2 * (3.0 * cosI0 * cosI0 - 1.0) / betaCubed;
  double delta1 = d1 / (a1 * a1);
  double a0 = a1 * (1.0 - delta1 * (1.0 / 3.0 + delta1 * (1.0 + 134.0 / 81.0 * delta1)));
  double delta0 = d1 / (a0 * a0);
  Recovered r;
  r.n0 = kozaiMotionRadPerMin / (1.0 + delta0);
  // The 2006 paper takes the semi-major axis from the recovered mean motion.
  r.a0 = std::pow(kXke / r.n0, kTwoThirds);
  return r;
}

// --- SDP4: the lunar-solar terms (Hoots and Roehrich, DEEP section) -------

// Angles and coefficients the Sun and the Moon give at epoch; the s- and z-
// terms of one body.
struct BodyTerms {
  double s1, s2, s3, s4, s5, s6, s7;
  double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

BodyTerms bodyTerms(double zcosg, double zsing, double zcosi, double zsini, double zcosh, double zsinh, double cc,
                    double n0, double e0, double cosI, double sinI, double cosW, double sinW) {
  double eSq = e0 * e0;
  double betaSq = 1.0 - eSq;
  double beta = std::sqrt(betaSq);
  double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
  double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
  double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
  double a8 = zsing * zsini;
  double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
  double a10 = zcosg * zsini;
  double a2 = cosI * a7 + sinI * a8;
  double a4 = cosI * a9 + sinI * a10;
  double a5 = -sinI * a7 + cosI * a8;
  double a6 = -sinI * a9 + cosI * a10;
  double x1 = a1 * cosW + a2 * sinW;
  double x2 = a3 * cosW + a4 * sinW;
  double x3 = -a1 * sinW + a2 * cosW;
  double x4 = -a3 * sinW + a4 * cosW;
  double x5 = a5 * sinW;
  double x6 = a6 * sinW;
  double x7 = a5 * cosW;
  double x8 = a6 * cosW;
  BodyTerms t{};
  t.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
  t.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
  t.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
  t.z1 = 3.0 * (a1 * a1 + a2 * a2) + t.z31 * eSq;
  t.z2 = 6.0 * (a1 * a3 + a2 * a4) + t.z32 * eSq;
  t.z3 = 3.0 * (a3 * a3 + a4 * a4) + t.z33 * eSq;
  t.z11 = -6.0 * a1 * a5 + eSq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
  t.z12 = -6.0 * (a1 * a6 + a3 * a5) + eSq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
  t.z13 = -6.0 * a3 * a6 + eSq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
  t.z21 = 6.0 * a2 * a5 + eSq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
  t.z22 = 6.0 * (a4 * a5 + a2 * a6) + eSq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
  t.z23 = 6.0 * a4 * a6 + eSq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
  t.z1 = t.z1 + t.z1 + betaSq * t.z31;
  t.z2 = t.z2 + t.z2 + betaSq * t.z32;
  t.z3 = t.z3 + t.z3 + betaSq * t.z33;
  t.s3 = cc / n0;
  t.s2 = -0.5 * t.s3 / beta;
  t.s4 = t.s3 * beta;
  t.s1 = -15.0 * e0 * t.s4;
  t.s5 = x1 * x3 + x2 * x4;
  t.s6 = x2 * x3 + x1 * x4;
  t.s7 = x2 * x4 - x1 * x3;
  return t;
}

constexpr double kZes = 0.01675;       // eccentricity of the Sun's apparent orbit
constexpr double kZel = 0.05490;       // of the Moon's
constexpr double kZns = 1.19459e-5;    // mean motion of the Sun, rad/min
constexpr double kZnl = 1.5835218e-4;  // of the Moon

// Periodic coefficients and secular rates of the Sun and the Moon, and the
// resonance terms (DEEP initialisation of Hoots and Roehrich).
void initialiseDeepSpace(Satellite& s) {
  auto terms = std::make_shared<DeepSpace>();
  s.deep = terms;
  DeepSpace& d = *terms;
  // The 2006 paper holds the epoch as one Julian day number in a double
  // (about 2e-10 day resolution); the lunar-solar angles are taken from it
  // the same way, since an orbit like WIND's (e = 0.97) moves 2 mm at perigee
  // for every 1e-10 day of its epoch.
  double epoch1950 = (s.epochJulianDay + s.epochDayFraction) - kJulianDay1950;  // days
  double day = epoch1950 + 18261.5;                                             // days since 1900 January 0.5
  double sinNode = std::sin(s.node0), cosNode = std::cos(s.node0);
  double sinW = std::sin(s.argPerigee0), cosW = std::cos(s.argPerigee0);
  double sinI = s.sinI0, cosI = s.cosI0;
  double eSq = s.e0 * s.e0;

  // The Moon's node, inclination and argument from the 1900 epoch.
  double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, kTwoPi);
  double stem = std::sin(xnodce), ctem = std::cos(xnodce);
  double zcosil = 0.91375164 - 0.03568096 * ctem;
  double zsinil = std::sqrt(1.0 - zcosil * zcosil);
  double zsinhl = 0.089683511 * stem / zsinil;
  double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
  double gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / zsinil;
  double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  zx = std::atan2(zx, zy);
  zx = gam + zx - xnodce;
  double zcosgl = std::cos(zx), zsingl = std::sin(zx);

  // Sun: fixed ecliptic angles (obliquity and perigee of the Sun's orbit).
  constexpr double zcosis = 0.91744867, zsinis = 0.39785416, zcosgs = 0.1945905, zsings = -0.98088458;
  constexpr double c1ss = 2.9864797e-6, c1l = 4.7968065e-7;
  BodyTerms sun = bodyTerms(zcosgs, zsings, zcosis, zsinis, cosNode, sinNode, c1ss, s.n0, s.e0, cosI, sinI, cosW, sinW);
  BodyTerms moon = bodyTerms(zcosgl, zsingl, zcosil, zsinil, zcoshl * cosNode + zsinhl * sinNode,
                             sinNode * zcoshl - cosNode * zsinhl, c1l, s.n0, s.e0, cosI, sinI, cosW, sinW);
  d.zmol = std::fmod(4.7199672 + 0.22997150 * day - gam, kTwoPi);
  d.zmos = std::fmod(6.2565837 + 0.017201977 * day, kTwoPi);

  d.se2 = 2.0 * sun.s1 * sun.s6;
  d.se3 = 2.0 * sun.s1 * sun.s7;
  d.si2 = 2.0 * sun.s2 * sun.z12;
  d.si3 = 2.0 * sun.s2 * (sun.z13 - sun.z11);
  d.sl2 = -2.0 * sun.s3 * sun.z2;
  d.sl3 = -2.0 * sun.s3 * (sun.z3 - sun.z1);
  d.sl4 = -2.0 * sun.s3 * (-21.0 - 9.0 * eSq) * kZes;
  d.sgh2 = 2.0 * sun.s4 * sun.z32;
  d.sgh3 = 2.0 * sun.s4 * (sun.z33 - sun.z31);
  d.sgh4 = -18.0 * sun.s4 * kZes;
  d.sh2 = -2.0 * sun.s2 * sun.z22;
  d.sh3 = -2.0 * sun.s2 * (sun.z23 - sun.z21);
  d.ee2 = 2.0 * moon.s1 * moon.s6;
  d.e3 = 2.0 * moon.s1 * moon.s7;
  d.xi2 = 2.0 * moon.s2 * moon.z12;
  d.xi3 = 2.0 * moon.s2 * (moon.z13 - moon.z11);
  d.xl2 = -2.0 * moon.s3 * moon.z2;
  d.xl3 = -2.0 * moon.s3 * (moon.z3 - moon.z1);
  d.xl4 = -2.0 * moon.s3 * (-21.0 - 9.0 * eSq) * kZel;
  d.xgh2 = 2.0 * moon.s4 * moon.z32;
  d.xgh3 = 2.0 * moon.s4 * (moon.z33 - moon.z31);
  d.xgh4 = -18.0 * moon.s4 * kZel;
  d.xh2 = -2.0 * moon.s2 * moon.z22;
  d.xh3 = -2.0 * moon.s2 * (moon.z23 - moon.z21);

  // Secular rates of the Sun, then the Moon's added.
  bool nearEquatorial = s.i0 < 5.2359877e-2 || s.i0 > kPi - 5.2359877e-2;  // within 3 degrees
  double ses = sun.s1 * kZns * sun.s5;
  double sis = sun.s2 * kZns * (sun.z11 + sun.z13);
  double sls = -kZns * sun.s3 * (sun.z1 + sun.z3 - 14.0 - 6.0 * eSq);
  double sghs = sun.s4 * kZns * (sun.z31 + sun.z33 - 6.0);
  double shs = -kZns * sun.s2 * (sun.z21 + sun.z23);
  if (nearEquatorial) shs = 0.0;
  if (sinI != 0.0) shs = shs / sinI;
  double sgs = sghs - cosI * shs;
  d.dedt = ses + moon.s1 * kZnl * moon.s5;
  d.didt = sis + moon.s2 * kZnl * (moon.z11 + moon.z13);
  d.dmdt = sls - kZnl * moon.s3 * (moon.z1 + moon.z3 - 14.0 - 6.0 * eSq);
  double sghl = moon.s4 * kZnl * (moon.z31 + moon.z33 - 6.0);
  double shll = -kZnl * moon.s2 * (moon.z21 + moon.z23);
  if (nearEquatorial) shll = 0.0;
  d.domdt = sgs + sghl;
  d.dnodt = shs;
  if (sinI != 0.0) {
    d.domdt -= cosI / sinI * shll;
    d.dnodt += shll / sinI;
  }

  // Resonances: geosynchronous (period near one day) and Molniya-type
  // (period near half a day with eccentricity 0.5 or more).
  double n = s.n0, e = s.e0;
  if (n > 0.0034906585 && n < 0.0052359877) d.resonance = 1;
  if (n >= 8.26e-3 && n <= 9.24e-3 && e >= 0.5) d.resonance = 2;
  if (d.resonance == 0) return;
  double theta = std::fmod(s.gmstEpoch, kTwoPi);
  double aonv = std::pow(n / kXke, kTwoThirds);
  if (d.resonance == 2) {
    double cosISq = cosI * cosI;
    double eoc = e * eSq;
    double g201 = -0.306 - (e - 0.64) * 0.440;
    double g211, g310, g322, g410, g422, g520, g521, g532, g533;
    if (e <= 0.65) {
      g211 = 3.616 - 13.2470 * e + 16.2900 * eSq;
      g310 = -19.302 + 117.3900 * e - 228.4190 * eSq + 156.5910 * eoc;
      g322 = -18.9068 + 109.7927 * e - 214.6334 * eSq + 146.5816 * eoc;
      g410 = -41.122 + 242.6940 * e - 471.0940 * eSq + 313.9530 * eoc;
      g422 = -146.407 + 841.8800 * e - 1629.014 * eSq + 1083.4350 * eoc;
      g520 = -532.114 + 3017.977 * e - 5740.032 * eSq + 3708.2760 * eoc;
    } else {
      g211 = -72.099 + 331.819 * e - 508.738 * eSq + 266.724 * eoc;
      g310 = -346.844 + 1582.851 * e - 2415.925 * eSq + 1246.113 * eoc;
      g322 = -342.585 + 1554.908 * e - 2366.899 * eSq + 1215.972 * eoc;
      g410 = -1052.797 + 4758.686 * e - 7193.992 * eSq + 3651.957 * eoc;
      g422 = -3581.690 + 16178.110 * e - 24462.770 * eSq + 12422.520 * eoc;
      if (e > 0.715)
        g520 = -5149.66 + 29936.92 * e - 54087.36 * eSq + 31324.56 * eoc;
      else
        g520 = 1464.74 - 4664.75 * e + 3763.64 * eSq;
    }
    if (e < 0.7) {
      g533 = -919.22770 + 4988.6100 * e - 9064.7700 * eSq + 5542.21 * eoc;
      g521 = -822.71072 + 4568.6173 * e - 8491.4146 * eSq + 5337.524 * eoc;
      g532 = -853.66600 + 4690.2500 * e - 8624.7700 * eSq + 5341.4 * eoc;
    } else {
      g533 = -37995.780 + 161616.52 * e - 229838.20 * eSq + 109377.94 * eoc;
      g521 = -51752.104 + 218913.95 * e - 309468.16 * eSq + 146349.42 * eoc;
      g532 = -40023.880 + 170470.89 * e - 242699.48 * eSq + 115605.82 * eoc;
    }
    double sinISq = sinI * sinI;
    double f220 = 0.75 * (1.0 + 2.0 * cosI + cosISq);
    double f221 = 1.5 * sinISq;
    double f321 = 1.875 * sinI * (1.0 - 2.0 * cosI - 3.0 * cosISq);
    double f322 = -1.875 * sinI * (1.0 + 2.0 * cosI - 3.0 * cosISq);
    double f441 = 35.0 * sinISq * f220;
    double f442 = 39.3750 * sinISq * sinISq;
    double f522 =
        9.84375 * sinI * (sinISq * (1.0 - 2.0 * cosI - 5.0 * cosISq) + 0.33333333 * (-2.0 + 4.0 * cosI + 6.0 * cosISq));
    double f523 = sinI * (4.92187512 * sinISq * (-2.0 - 4.0 * cosI + 10.0 * cosISq) +
                          6.56250012 * (1.0 + 2.0 * cosI - 3.0 * cosISq));
    double f542 = 29.53125 * sinI * (2.0 - 8.0 * cosI + cosISq * (-12.0 + 8.0 * cosI + 10.0 * cosISq));
    double f543 = 29.53125 * sinI * (-2.0 - 8.0 * cosI + cosISq * (12.0 + 8.0 * cosI - 10.0 * cosISq));
    constexpr double root22 = 1.7891679e-6, root32 = 3.7393792e-7, root44 = 7.3636953e-9, root52 = 1.1428639e-7,
                     root54 = 2.1765803e-9;
    double temp1 = 3.0 * n * n * aonv * aonv;
    double temp = temp1 * root22;
    d.d2201 = temp * f220 * g201;
    d.d2211 = temp * f221 * g211;
    temp1 *= aonv;
    temp = temp1 * root32;
    d.d3210 = temp * f321 * g310;
    d.d3222 = temp * f322 * g322;
    temp1 *= aonv;
    temp = 2.0 * temp1 * root44;
    d.d4410 = temp * f441 * g410;
    d.d4422 = temp * f442 * g422;
    temp1 *= aonv;
    temp = temp1 * root52;
    d.d5220 = temp * f522 * g520;
    d.d5232 = temp * f523 * g532;
    temp = 2.0 * temp1 * root54;
    d.d5421 = temp * f542 * g521;
    d.d5433 = temp * f543 * g533;
    d.xlamo = std::fmod(s.m0 + s.node0 + s.node0 - theta - theta, kTwoPi);
    d.xfact = s.mDot + d.dmdt + 2.0 * (s.nodeDot + d.dnodt - kEarthRotationRadPerMin) - s.n0;
  } else {
    constexpr double q22 = 1.7891679e-6, q31 = 2.1460748e-6, q33 = 2.2123015e-7;
    double g200 = 1.0 + eSq * (-2.5 + 0.8125 * eSq);
    double g310 = 1.0 + 2.0 * eSq;
    double g300 = 1.0 + eSq * (-6.0 + 6.60937 * eSq);
    double f220 = 0.75 * (1.0 + cosI) * (1.0 + cosI);
    double f311 = 0.9375 * sinI * sinI * (1.0 + 3.0 * cosI) - 0.75 * (1.0 + cosI);
    double f330 = 1.0 + cosI;
    f330 = 1.875 * f330 * f330 * f330;
    double del1 = 3.0 * n * n * aonv * aonv;
    d.del2 = 2.0 * del1 * f220 * g200 * q22;
    d.del3 = 3.0 * del1 * f330 * g300 * q33 * aonv;
    d.del1 = del1 * f311 * g310 * q31 * aonv;
    d.xlamo = std::fmod(s.m0 + s.node0 + s.argPerigee0 - theta, kTwoPi);
    d.xfact = s.mDot + (s.argPerigeeDot + s.nodeDot) - kEarthRotationRadPerMin + d.dmdt + d.domdt + d.dnodt - s.n0;
  }
}

// Mean elements moved by the secular lunar-solar rates and, for a resonant
// orbit, the mean motion and longitude integrated from epoch in steps of
// 720 minutes (DEEP's DSPACE; Euler-Maclaurin with the second derivative).
struct MeanElements {
  double e, i, argPerigee, node, m, n;
};

void applyDeepSecular(const Satellite& s, double t, MeanElements& el, ResonanceMemo* memo) {
  const DeepSpace& d = *s.deep;
  el.e += d.dedt * t;
  el.i += d.didt * t;
  el.argPerigee += d.domdt * t;
  el.node += d.dnodt * t;
  el.m += d.dmdt * t;
  if (d.resonance == 0) return;
  constexpr double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087;
  constexpr double g22 = 5.7686396, g32 = 0.95240898, g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898;
  constexpr double step = 720.0, halfStepSq = 259200.0;  // minutes, minutes^2 / 2
  double theta = std::fmod(s.gmstEpoch + t * kEarthRotationRadPerMin, kTwoPi);
  double delt = t > 0.0 ? step : -step;
  double atime = 0.0, xli = d.xlamo, xni = s.n0;
  if (memo && memo->valid && memo->atime * t > 0.0 && std::fabs(memo->atime) <= std::fabs(t)) {
    atime = memo->atime;
    xli = memo->xli;
    xni = memo->xni;
  }
  double xndt = 0, xldot = 0, xnddt = 0, ft = 0;
  for (;;) {
    // Rates of the mean motion (xndt), of the longitude (xldot), and the
    // second derivative of the mean motion (xnddt) at the step's start.
    if (d.resonance != 2) {
      xndt = d.del1 * std::sin(xli - fasx2) + d.del2 * std::sin(2.0 * (xli - fasx4)) +
             d.del3 * std::sin(3.0 * (xli - fasx6));
      xldot = xni + d.xfact;
      xnddt = d.del1 * std::cos(xli - fasx2) + 2.0 * d.del2 * std::cos(2.0 * (xli - fasx4)) +
              3.0 * d.del3 * std::cos(3.0 * (xli - fasx6));
      xnddt *= xldot;
    } else {
      double xomi = s.argPerigee0 + s.argPerigeeDot * atime;
      double x2omi = xomi + xomi;
      double x2li = xli + xli;
      xndt = d.d2201 * std::sin(x2omi + xli - g22) + d.d2211 * std::sin(xli - g22) +
             d.d3210 * std::sin(xomi + xli - g32) + d.d3222 * std::sin(-xomi + xli - g32) +
             d.d4410 * std::sin(x2omi + x2li - g44) + d.d4422 * std::sin(x2li - g44) +
             d.d5220 * std::sin(xomi + xli - g52) + d.d5232 * std::sin(-xomi + xli - g52) +
             d.d5421 * std::sin(xomi + x2li - g54) + d.d5433 * std::sin(-xomi + x2li - g54);
      xldot = xni + d.xfact;
      xnddt = d.d2201 * std::cos(x2omi + xli - g22) + d.d2211 * std::cos(xli - g22) +
              d.d3210 * std::cos(xomi + xli - g32) + d.d3222 * std::cos(-xomi + xli - g32) +
              d.d5220 * std::cos(xomi + xli - g52) + d.d5232 * std::cos(-xomi + xli - g52) +
              2.0 * (d.d4410 * std::cos(x2omi + x2li - g44) + d.d4422 * std::cos(x2li - g44) +
                     d.d5421 * std::cos(xomi + x2li - g54) + d.d5433 * std::cos(-xomi + x2li - g54));
      xnddt *= xldot;
    }
    if (std::fabs(t - atime) < step) {
      ft = t - atime;
      if (memo) *memo = {true, atime, xli, xni};
      break;
    }
    xli += xldot * delt + xndt * halfStepSq;
    xni += xndt * delt + xnddt * halfStepSq;
    atime += delt;
  }
  double n = xni + xndt * ft + xnddt * ft * ft * 0.5;
  double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
  if (d.resonance != 1)
    el.m = xl - 2.0 * el.node + 2.0 * theta;
  else
    el.m = xl - el.node - el.argPerigee + theta;
  el.n = n;
}

// Lunar-solar periodics added to the elements (DEEP's DPPER), with Lyddane's
// modification below 0.2 rad inclination, where dividing by sin i would blow up.
struct Osculating {
  double e, i, node, argPerigee, m;
};

// Gives the sine and cosine of the perturbed inclination.
SinCos applyDeepPeriodics(const Satellite& s, double t, Osculating& el) {
  const DeepSpace& d = *s.deep;
  double zm = d.zmos + kZns * t;
  double zf = zm + 2.0 * kZes * std::sin(zm);
  double sinzf = std::sin(zf);
  double f2 = 0.5 * sinzf * sinzf - 0.25;
  double f3 = -0.5 * sinzf * std::cos(zf);
  double ses = d.se2 * f2 + d.se3 * f3;
  double sis = d.si2 * f2 + d.si3 * f3;
  double sls = d.sl2 * f2 + d.sl3 * f3 + d.sl4 * sinzf;
  double sghs = d.sgh2 * f2 + d.sgh3 * f3 + d.sgh4 * sinzf;
  double shs = d.sh2 * f2 + d.sh3 * f3;
  zm = d.zmol + kZnl * t;
  zf = zm + 2.0 * kZel * std::sin(zm);
  sinzf = std::sin(zf);
  f2 = 0.5 * sinzf * sinzf - 0.25;
  f3 = -0.5 * sinzf * std::cos(zf);
  double sel = d.ee2 * f2 + d.e3 * f3;
  double sil = d.xi2 * f2 + d.xi3 * f3;
  double sll = d.xl2 * f2 + d.xl3 * f3 + d.xl4 * sinzf;
  double sghl = d.xgh2 * f2 + d.xgh3 * f3 + d.xgh4 * sinzf;
  double shll = d.xh2 * f2 + d.xh3 * f3;
  double pe = ses + sel, pinc = sis + sil, pl = sls + sll, pgh = sghs + sghl, ph = shs + shll;

  el.i += pinc;
  el.e += pe;
  double sinI = std::sin(el.i), cosI = std::cos(el.i);
  if (el.i >= 0.2) {
    ph /= sinI;
    pgh -= cosI * ph;
    el.argPerigee += pgh;
    el.node += ph;
    el.m += pl;
    return {sinI, cosI};
  }
  // Lyddane: perturb the node through the components sin i sin node and
  // sin i cos node, and the longitude of perigee instead of the argument.
  double sinNode = std::sin(el.node), cosNode = std::cos(el.node);
  double alfdp = sinI * sinNode + ph * cosNode + pinc * cosI * sinNode;
  double betdp = sinI * cosNode - ph * sinNode + pinc * cosI * cosNode;
  double node = std::fmod(el.node, kTwoPi);  // improved mode: not lifted into 0..2pi
  double xls = el.m + el.argPerigee + cosI * node;
  double dls = pl + pgh - pinc * node * sinI;
  xls += dls;
  double oldNode = node;
  node = std::atan2(alfdp, betdp);
  if (std::fabs(oldNode - node) > kPi) node += node < oldNode ? kTwoPi : -kTwoPi;
  el.m += pl;
  el.node = node;
  el.argPerigee = xls - el.m - cosI * node;
  return {sinI, cosI};
}

// --- propagate, section by section ----------------------------------------

// The elements at t after the secular effects of gravity and drag (and, in
// deep space, of the Sun and the Moon): the start of the periodics.
struct Secular {
  Error error = Error::none;
  double am = 0;          // semi-major axis, Earth radii
  double nm = 0;          // mean motion, rad/min
  Osculating elements{};  // e, i and the angles (rad) reduced to -2pi..2pi
};

// Hoots and Roehrich, SGP4 section: the secular gravity and drag, then
// DEEP's secular terms; the mean anomaly with the drag's t^2..t^5 terms.
Secular secularAt(const Satellite& s, double t, ResonanceMemo* memo) {
  Secular out;
  double mdf = s.m0 + s.mDot * t;
  double argpdf = s.argPerigee0 + s.argPerigeeDot * t;
  double nodedf = s.node0 + s.nodeDot * t;
  double t2 = t * t;
  MeanElements el{s.e0, s.i0, argpdf, nodedf + s.nodecf * t2, mdf, s.n0};
  double tempa = 1.0 - s.c1 * t;
  double tempe = s.bstar * s.c4 * t;
  double templ = s.t2cof * t2;
  if (!s.simplified) {
    double delomg = s.omgcof * t;
    double q = 1.0 + s.eta * std::cos(mdf);
    double delm = s.xmcof * (q * q * q - s.delmo);
    double temp = delomg + delm;
    el.m = mdf + temp;
    el.argPerigee = argpdf - temp;
    double t3 = t2 * t, t4 = t3 * t;
    tempa = tempa - s.d2 * t2 - s.d3 * t3 - s.d4 * t4;
    tempe = tempe + s.bstar * s.c5 * (std::sin(el.m) - s.sinM0);
    templ = templ + s.t3cof * t3 + t4 * (s.t4cof + t * s.t5cof);
  }
  if (s.deepSpace) applyDeepSecular(s, t, el, memo);
  if (el.n <= 0.0) {
    out.error = Error::meanMotion;
    return out;
  }
  // (xke / n)^(2/3) is a0 itself unless a resonance moved the mean motion.
  out.am = (el.n == s.n0 ? s.a0 : std::pow(kXke / el.n, kTwoThirds)) * tempa * tempa;
  out.nm = kXke / (out.am * std::sqrt(out.am));
  double em = el.e - tempe;
  if (em >= 1.0 || em < -0.001) {
    out.error = Error::meanEccentricity;
    return out;
  }
  if (em < 1.0e-6) em = 1.0e-6;
  double mm = el.m + s.n0 * templ;
  double xlm = mm + el.argPerigee + el.node;
  double nodem = std::fmod(el.node, kTwoPi);
  double argpm = std::fmod(el.argPerigee, kTwoPi);
  xlm = std::fmod(xlm, kTwoPi);
  mm = std::fmod(xlm - argpm - nodem, kTwoPi);
  out.elements = {em, el.i, nodem, argpm, mm};
  return out;
}

// sin i, cos i and the functions of the inclination that the long-period
// (aycof, xlcof) and short-period (con41, x1mth2, x7thm1) terms take.
struct InclinationTerms {
  double sinI, cosI, aycof, xlcof, con41, x1mth2, x7thm1;
};

InclinationTerms inclinationTermsAtEpoch(const Satellite& s) {
  return {s.sinI0, s.cosI0, s.aycof, s.xlcof, s.con41, s.x1mth2, s.x7thm1};
}

// The same of an inclination the lunar-solar periodics moved (SDP4).
InclinationTerms inclinationTermsOf(double sinI, double cosI) {
  InclinationTerms out{};
  out.sinI = sinI;
  out.cosI = cosI;
  out.aycof = -0.5 * kJ3OverJ2 * sinI;
  double onePlusCos = 1.0 + cosI;
  if (std::fabs(onePlusCos) <= 1.5e-12) onePlusCos = 1.5e-12;
  out.xlcof = -0.25 * kJ3OverJ2 * sinI * (3.0 + 5.0 * cosI) / onePlusCos;
  double cosSq = cosI * cosI;
  out.con41 = 3.0 * cosSq - 1.0;
  out.x1mth2 = 1.0 - cosSq;
  out.x7thm1 = 7.0 * cosSq - 1.0;
  return out;
}

// Long-period periodics (J3), in the variables axN, ayN of the report, and
// the mean longitude they give.
struct LongPeriod {
  double axnl, aynl, xl;
};

LongPeriod longPeriodAt(const Osculating& p, double am, const InclinationTerms& inc) {
  LongPeriod out{};
  out.axnl = p.e * std::cos(p.argPerigee);
  double temp = 1.0 / (am * (1.0 - p.e * p.e));
  out.aynl = p.e * std::sin(p.argPerigee) + temp * inc.aycof;
  out.xl = p.m + p.argPerigee + p.node + temp * inc.xlcof * out.axnl;
  return out;
}

// Kepler's equation for E + omega, Newton's method with the step held
// within 0.95 rad, at most ten steps, from u = xl - node. Gives the sine
// and cosine of the last E the step was taken from.
SinCos solveKepler(double u, double axnl, double aynl) {
  double eo1 = u;
  SinCos e{std::sin(u), std::cos(u)};
  for (int k = 1;; ++k) {
    double step = (u - aynl * e.cos + axnl * e.sin - eo1) / (1.0 - e.cos * axnl - e.sin * aynl);
    if (std::fabs(step) >= 0.95) step = step > 0.0 ? 0.95 : -0.95;
    eo1 += step;
    if (std::fabs(step) < 1.0e-12 || k == 10) break;
    e = turnedBy(e, step);
  }
  return e;
}

// Radius, its rates, and the argument of latitude, node and inclination
// with their short-period (J2) terms.
struct ShortPeriod {
  Error error = Error::none;
  double mrt = 0;    // radius, Earth radii
  double mvt = 0;    // radial velocity, Earth radii per minute / xke
  double rvdot = 0;  // r times the rate of the argument of latitude, the same unit
  SinCos argLat{};   // argument of latitude u
  SinCos inclination{};
  double node = 0;  // rad
};

ShortPeriod shortPeriodAt(const LongPeriod& lp, SinCos eccentricAnomaly, double am, double nm, double node,
                          const InclinationTerms& inc) {
  ShortPeriod out;
  const double axnl = lp.axnl, aynl = lp.aynl;
  const double sineo1 = eccentricAnomaly.sin, coseo1 = eccentricAnomaly.cos;
  double ecose = axnl * coseo1 + aynl * sineo1;
  double esine = axnl * sineo1 - aynl * coseo1;
  double el2 = axnl * axnl + aynl * aynl;
  double pl = am * (1.0 - el2);
  if (pl < 0.0) {
    out.error = Error::semiLatusRectum;
    return out;
  }
  double rl = am * (1.0 - ecose);
  double rdotl = std::sqrt(am) * esine / rl;
  double rvdotl = std::sqrt(pl) / rl;
  double betal = std::sqrt(1.0 - el2);
  double temp = esine / (1.0 + betal);
  double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  double sin2u = (cosu + cosu) * sinu;
  double cos2u = 1.0 - 2.0 * sinu * sinu;
  temp = 1.0 / pl;
  double temp1 = 0.5 * kJ2 * temp;
  double temp2 = temp1 * temp;

  out.mrt = rl * (1.0 - 1.5 * temp2 * betal * inc.con41) + 0.5 * temp1 * inc.x1mth2 * cos2u;
  double dsu = -0.25 * temp2 * inc.x7thm1 * sin2u;
  out.node = node + 1.5 * temp2 * inc.cosI * sin2u;
  double dinc = 1.5 * temp2 * inc.cosI * inc.sinI * cos2u;
  out.mvt = rdotl - nm * temp1 * inc.x1mth2 * sin2u / kXke;
  out.rvdot = rvdotl + nm * temp1 * (inc.x1mth2 * cos2u + 1.5 * inc.con41) / kXke;
  // u and i turned by their short-period terms; (sin u, cos u) is a unit vector.
  double unit = std::sqrt(sinu * sinu + cosu * cosu);
  out.argLat = turnedBy({sinu / unit, cosu / unit}, dsu);
  out.inclination = turnedBy({inc.sinI, inc.cosI}, dinc);
  return out;
}

// Orientation vectors, U toward the satellite and V along the track, and
// the state vector in km and km/s (TEME).
State orient(const ShortPeriod& sp) {
  State out;
  double sinsu = sp.argLat.sin, cossu = sp.argLat.cos;
  double snod = std::sin(sp.node), cnod = std::cos(sp.node);
  double sini = sp.inclination.sin, cosi = sp.inclination.cos;
  double xmx = -snod * cosi, xmy = cnod * cosi;
  Vector uVec{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu};
  Vector vVec{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu};
  for (int k = 0; k < 3; ++k) {
    out.positionKm[k] = sp.mrt * uVec[k] * kEarthRadiusKm;
    out.velocityKmPerS[k] = (sp.mvt * uVec[k] + sp.rvdot * vVec[k]) * kKmPerSecondPerUnit;
  }
  if (sp.mrt < 1.0) out.error = Error::decayed;
  return out;
}

}  // namespace

double julianDayOfYearStart(int year) {
  int y = year - 1;
  // 1721424.5 is 0h on 0 January of year 1 (proleptic Gregorian).
  return 1721424.5 + 365.0 * y + y / 4 - y / 100 + y / 400;
}

double gmst1982(double julianDay, double dayFraction) {
  const double t = ((julianDay - kJ2000JulianDay) + dayFraction) / kDaysPerJulianCentury;
  const double seconds = kGmstT3 * t * t * t + kGmstT2 * t * t + (kGmstT1Turns + kGmstT1) * t + kGmstAtJ2000;
  const double radians = std::fmod(seconds * (kPi / 180.0) / kTimeSecondsPerDegree, kTwoPi);
  return radians < 0.0 ? radians + kTwoPi : radians;
}

Satellite initialise(const elements::ElementSet& set) {
  Satellite s;
  constexpr double deg = kPi / 180.0;
  double wholeDays = std::floor(set.epochDay);
  s.epochJulianDay = julianDayOfYearStart(set.epochYear) + wholeDays;
  s.epochDayFraction = set.epochDay - wholeDays;
  s.e0 = set.eccentricity;
  s.i0 = set.inclination * deg;
  s.node0 = set.raan * deg;
  s.argPerigee0 = set.argPerigee * deg;
  s.m0 = set.meanAnomaly * deg;
  s.bstar = set.bstar;
  double kozai = set.meanMotion * kTwoPi / kMinutesPerDay;  // rad/min

  s.cosI0 = std::cos(s.i0);
  s.sinI0 = std::sin(s.i0);
  double theta2 = s.cosI0 * s.cosI0;
  double eSq = s.e0 * s.e0;
  double betaSq = 1.0 - eSq;
  double beta = std::sqrt(betaSq);
  if (!(kozai > 0.0) || !(betaSq > 0.0)) {
    s.error = kozai > 0.0 ? Error::meanEccentricity : Error::meanMotion;
    return s;
  }
  Recovered r = recoverBrouwer(kozai, s.e0, s.cosI0);
  s.n0 = r.n0;
  s.a0 = r.a0;
  s.gmstEpoch = gmst1982(s.epochJulianDay, s.epochDayFraction);
  s.con41 = 3.0 * theta2 - 1.0;
  s.x1mth2 = 1.0 - theta2;
  s.x7thm1 = 7.0 * theta2 - 1.0;
  double con42 = 1.0 - 5.0 * theta2;
  double p0 = s.a0 * betaSq;  // semi-latus rectum
  double perigeeRadius = s.a0 * (1.0 - s.e0);
  s.simplified = perigeeRadius < 220.0 / kEarthRadiusKm + 1.0;

  // The density function's s and (q0 - s)^4 (Hoots and Roehrich): s = 78 km
  // above the Earth, lowered for perigees below 156 km, 20 km below 98 km.
  double sParam = 78.0 / kEarthRadiusKm + 1.0;
  double qoms24 = std::pow((120.0 - 78.0) / kEarthRadiusKm, 4);
  double perigeeKm = (perigeeRadius - 1.0) * kEarthRadiusKm;
  if (perigeeKm < 156.0) {
    double sKm = perigeeKm < 98.0 ? 20.0 : perigeeKm - 78.0;
    qoms24 = std::pow((120.0 - sKm) / kEarthRadiusKm, 4);
    sParam = sKm / kEarthRadiusKm + 1.0;
  }
  double xi = 1.0 / (s.a0 - sParam);
  s.eta = s.a0 * s.e0 * xi;
  double etaSq = s.eta * s.eta;
  double eeta = s.e0 * s.eta;
  double psiSq = std::fabs(1.0 - etaSq);
  double coef = qoms24 * std::pow(xi, 4);
  double coef1 = coef / std::pow(psiSq, 3.5);
  double c2 = coef1 * s.n0 *
              (s.a0 * (1.0 + 1.5 * etaSq + eeta * (4.0 + etaSq)) +
               0.375 * kJ2 * xi / psiSq * s.con41 * (8.0 + 3.0 * etaSq * (8.0 + etaSq)));
  s.c1 = s.bstar * c2;
  double c3 = 0.0;
  if (s.e0 > 1.0e-4) c3 = -2.0 * coef * xi * kJ3OverJ2 * s.n0 * s.sinI0 / s.e0;
  s.c4 = 2.0 * s.n0 * coef1 * s.a0 * betaSq *
         (s.eta * (2.0 + 0.5 * etaSq) + s.e0 * (0.5 + 2.0 * etaSq) -
          kJ2 * xi / (s.a0 * psiSq) *
              (-3.0 * s.con41 * (1.0 - 2.0 * eeta + etaSq * (1.5 - 0.5 * eeta)) +
               0.75 * s.x1mth2 * (2.0 * etaSq - eeta * (1.0 + etaSq)) * std::cos(2.0 * s.argPerigee0)));
  s.c5 = 2.0 * coef1 * s.a0 * betaSq * (1.0 + 2.75 * (etaSq + eeta) + eeta * etaSq);

  // Secular rates from J2 and J4 (Brouwer).
  double theta4 = theta2 * theta2;
  double pinvsq = 1.0 / (p0 * p0);
  double temp1 = 1.5 * kJ2 * pinvsq * s.n0;
  double temp2 = 0.5 * temp1 * kJ2 * pinvsq;
  double temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * s.n0;
  s.mDot = s.n0 + 0.5 * temp1 * beta * s.con41 + 0.0625 * temp2 * beta * (13.0 - 78.0 * theta2 + 137.0 * theta4);
  s.argPerigeeDot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * theta2 + 395.0 * theta4) +
                    temp3 * (3.0 - 36.0 * theta2 + 49.0 * theta4);
  double xhdot1 = -temp1 * s.cosI0;
  s.nodeDot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * theta2) + 2.0 * temp3 * (3.0 - 7.0 * theta2)) * s.cosI0;
  s.omgcof = s.bstar * c3 * std::cos(s.argPerigee0);
  s.xmcof = 0.0;
  if (s.e0 > 1.0e-4) s.xmcof = -kTwoThirds * coef * s.bstar / eeta;
  s.nodecf = 3.5 * betaSq * xhdot1 * s.c1;
  s.t2cof = 1.5 * s.c1;
  // Long-period J3 terms; 1 + cos i is kept off zero for retrograde equatorial orbits.
  double onePlusCos = 1.0 + s.cosI0;
  if (std::fabs(onePlusCos) <= 1.5e-12) onePlusCos = 1.5e-12;
  s.xlcof = -0.25 * kJ3OverJ2 * s.sinI0 * (3.0 + 5.0 * s.cosI0) / onePlusCos;
  s.aycof = -0.5 * kJ3OverJ2 * s.sinI0;
  s.delmo = std::pow(1.0 + s.eta * std::cos(s.m0), 3);
  s.sinM0 = std::sin(s.m0);

  // Deep space: orbits of 225 minutes or more.
  if (kTwoPi / s.n0 >= 225.0) {
    s.deepSpace = true;
    s.simplified = true;
    initialiseDeepSpace(s);
  }
  if (!s.simplified) {
    double c1sq = s.c1 * s.c1;
    s.d2 = 4.0 * s.a0 * xi * c1sq;
    double temp = s.d2 * xi * s.c1 / 3.0;
    s.d3 = (17.0 * s.a0 + sParam) * temp;
    s.d4 = 0.5 * temp * s.a0 * xi * (221.0 * s.a0 + 31.0 * sParam) * s.c1;
    s.t3cof = s.d2 + 2.0 * c1sq;
    s.t4cof = 0.25 * (3.0 * s.d3 + s.c1 * (12.0 * s.d2 + 10.0 * c1sq));
    s.t5cof = 0.2 * (3.0 * s.d4 + 12.0 * s.c1 * s.d3 + 6.0 * s.d2 * s.d2 + 15.0 * c1sq * (2.0 * s.d2 + c1sq));
  }
  s.error = propagate(s, 0.0).error;
  return s;
}

State propagate(const Satellite& satellite, double minutesSinceEpoch, ResonanceMemo* memo) {
  State out;
  if (satellite.n0 <= 0.0) {
    out.error = satellite.error;
    return out;
  }
  const double t = minutesSinceEpoch;
  const Secular sec = secularAt(satellite, t, memo);
  if (sec.error != Error::none) {
    out.error = sec.error;
    return out;
  }
  Osculating p = sec.elements;
  InclinationTerms inc = inclinationTermsAtEpoch(satellite);
  if (satellite.deepSpace) {
    const SinCos perturbed = applyDeepPeriodics(satellite, t, p);
    double sinI = perturbed.sin;
    if (p.i < 0.0) {
      p.i = -p.i;
      sinI = -sinI;
      p.node += kPi;
      p.argPerigee -= kPi;
    }
    if (p.e < 0.0 || p.e > 1.0) {
      out.error = Error::perturbedEccentricity;
      return out;
    }
    inc = inclinationTermsOf(sinI, perturbed.cos);
  }
  const LongPeriod lp = longPeriodAt(p, sec.am, inc);
  const SinCos eccentricAnomaly = solveKepler(std::fmod(lp.xl - p.node, kTwoPi), lp.axnl, lp.aynl);
  const ShortPeriod sp = shortPeriodAt(lp, eccentricAnomaly, sec.am, sec.nm, p.node, inc);
  if (sp.error != Error::none) {
    out.error = sp.error;
    return out;
  }
  return orient(sp);
}

}  // namespace sgp4
