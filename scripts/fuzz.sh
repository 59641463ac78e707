#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (a NaN converted to an integer stops it) into
# build-fuzz and runs each for a short while (FUZZ_SECONDS, default 20),
# seeded with the bulletin fixtures. Exits non-zero when a target crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
targets=(line_reader element_scan name_list records map_file tle_text omm_csv omm_json omm_xml elconv_run bulsel_selection orbit_map rig_answers transmitter_list)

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
  elif [ "$t" = rig_answers ]; then
    # The dummy rotator's travel lines, as hamlib 4.5 writes them, and a hostile one.
    printf 'Min Azimuth:\t\t-180.00\nMax Azimuth:\t\t450.00\nMin Elevation:\t\t0.00\nMax Elevation:\t\t90.00\n' \
      >"$corpus/dummy"
    printf 'Min Azimuth: 200\nMax Azimuth: 100\nMin Elevation: nan\nMax Elevation: -inf\n' >"$corpus/hostile"
    max_len=4096
  elif [ "$t" = transmitter_list ]; then
    cp sample/transmitters.json "$corpus/"
    max_len=8192
  elif [[ "$t" = omm_* ]]; then
    max_len=8192
    cp tests/fixtures/elements/*.json tests/fixtures/today/*.csv "$corpus/"
    cp /usr/lib/python3/dist-packages/sgp4/sample_omm.* "$corpus/" 2>/dev/null || true
  else
    max_len=8192
    find tests/fixtures/elements tests/fixtures/today -type f -name '*.tle' -exec cp {} "$corpus/" \;
    find tests/fixtures/bulletins sample -type f \( -name '*.ORB' -o -name '*.orb' \) -exec cp {} "$corpus/" \;
  fi
  echo "fuzz_$t: ${seconds}s"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=0 \
    "$corpus" 2>"build-fuzz/fuzz_$t.log" || { tail -40 "build-fuzz/fuzz_$t.log"; exit 1; }
done
echo "fuzzing: no crash"
