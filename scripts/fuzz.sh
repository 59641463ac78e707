#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (a NaN converted to an integer stops it) into
# build-fuzz and runs each for a short while (FUZZ_SECONDS, default 20),
# seeded with the bulletin fixtures. Exits non-zero when a target crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
targets=(line_reader element_scan name_list records map_file tle_text omm_csv omm_json omm_xml elconv_run bulsel_selection orbit_map rig_answers
         command_words cache_meta source_list serve_query transmitter_list)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLOR_FUZZ=ON -DVELLOR_TESTS=OFF -DVELLOR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-fuzz -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" \
  --target "${targets[@]/#/fuzz_}" >build-fuzz/build.log 2>&1 || { tail -40 build-fuzz/build.log; exit 1; }

for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  if [ "$t" = map_file ]; then
    cp sample/SATMAP.DAT "$corpus/"
    zcat /usr/share/consolefonts/cp865-8x8.psf.gz >"$corpus/cp865-8x8.psf" 2>/dev/null || true
    max_len=20000
  elif [ "$t" = orbit_map ]; then
    # An element record of the sample catalogue, the sample station, an offset.
    for n in 0 1 2 3; do
      { dd if=sample/SATKEPN.DAT bs=56 skip=$n count=1 2>/dev/null; cat sample/SATBODN.DAT
        printf '\x00\x00\x00\x00\x00\x00\xf0\x3f'; } >"$corpus/seed$n"
    done
    max_len=128
  elif [ "$t" = command_words ]; then
    # Hook command lines: quotes of both kinds, backslashes, shell characters.
    printf '%s' "notify-send 'ISS rises' \"in \\\"2\\\" minutes\" a\\ b; \$(id) \`id\`" >"$corpus/seed0"
    printf '%s' "x 'it'\"'\"'s' '' \"\"" >"$corpus/seed1"
    max_len=512
  elif [ "$t" = rig_answers ]; then
    # The dummy rotator's travel lines, as hamlib 4.5 writes them, and a hostile one.
    printf 'Min Azimuth:\t\t-180.00\nMax Azimuth:\t\t450.00\nMin Elevation:\t\t0.00\nMax Elevation:\t\t90.00\n' \
      >"$corpus/dummy"
    printf 'Min Azimuth: 200\nMax Azimuth: 100\nMin Elevation: nan\nMax Elevation: -inf\n' >"$corpus/hostile"
    max_len=4096
  elif [ "$t" = cache_meta ]; then
    # Metadata as getbul writes it: plain, with a Last-Modified, for a URL
    # that had credentials; URLs with credentials and with a query secret.
    printf 'source https://celestrak.org/NORAD/elements/gp.php?GROUP=amateur&FORMAT=tle\n' >"$corpus/plain"
    printf 'source http://127.0.0.1:8080/a.tle\nlast-modified 1700000000\n' >"$corpus/dated"
    printf 'source https://example.org/gp.php\nsource-sha256 %s\nlast-modified 0\n' \
      402f26f87a2a6d78bd0f7004d8777780aa3380ed44394c0317771ce850d525da >"$corpus/hashed"
    printf 'https://user:secret@example.org:8443/gp.php?a=b@c' >"$corpus/credentials"
    printf 'https://example.org/gp.php?GROUP=amateur&apikey=k3y&FORMAT=csv#x' >"$corpus/query_secret"
    max_len=4096
  elif [ "$t" = source_list ]; then
    cp sample/getbul.sources "$corpus/"
    max_len=8192
  elif [ "$t" = serve_query ]; then
    max_len=4096
    printf 'hours=24&min_elevation=5&sat=ISS' >"$corpus/passes"
    printf 'sat=ISS&from=2018-01-21T20:40:00Z&to=2018-01-21T20:50:00Z&step=10' >"$corpus/track"
    printf 'http://127.0.0.1:8073127.0.0.1:8073Bearer aaaa' >"$corpus/follow"
  elif [ "$t" = transmitter_list ]; then
    cp sample/transmitters.json "$corpus/"
    max_len=8192
  elif [[ "$t" = omm_* ]]; then
    max_len=8192
    cp tests/fixtures/elements/*.json tests/fixtures/today/*.csv "$corpus/"
    cp tests/fixtures/sgp4/sample_omm.* "$corpus/"
  else
    max_len=8192
    find tests/fixtures/elements tests/fixtures/today -type f -name '*.tle' -exec cp {} "$corpus/" \;
    cp tests/fixtures/sgp4/SGP4-VER.TLE "$corpus/"
    find tests/fixtures/bulletins sample -type f \( -name '*.ORB' -o -name '*.orb' \) -exec cp {} "$corpus/" \;
  fi
  echo "fuzz_$t: ${seconds}s"
  # The targets that run in a real folder make it under TMPDIR: one of the
  # build's own, removed after the run, whatever the run left.
  scratch="build-fuzz/tmp/$t"
  rm -rf "$scratch" && mkdir -p "$scratch"
  TMPDIR="$PWD/$scratch" "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
    -print_final_stats=0 "$corpus" 2>"build-fuzz/fuzz_$t.log" || { tail -40 "build-fuzz/fuzz_$t.log"; exit 1; }
  rm -rf "$scratch"
done
echo "fuzzing: no crash"
