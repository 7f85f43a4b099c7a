#!/usr/bin/env bash
# CI step: builds the engine's tools with SIMD turned off (ORVANELLE_SIMD=OFF,
# the scalar paths beside the SSE2 code), then checks the whole perft suite
# and the bench signature at depth 5: both must be what the SSE2 build gives.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/scalaire
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVANELLE_SIMD=OFF \
  -DORVANELLE_TESTS=OFF -DORVANELLE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target orvanelle-perft orvanelle-bench -j"$(nproc)"

# no SSE2 left in the rules core and the search
if grep -q 'ORVANELLE_SANS_SIMD' "$build/CMakeFiles/orvanelle_core.dir/flags.make"; then
  echo "-- SIMD off: ORVANELLE_SANS_SIMD is defined"
else
  echo "FAIL: the scalar build does not define ORVANELLE_SANS_SIMD"
  exit 1
fi

attendu=$(sed -n 's/^set(ORVANELLE_BENCH_SIGNATURE_PROFONDEUR_5 \([0-9]*\)).*/\1/p' tests/bench.cmake)
for sans in "" --no-popcnt; do
  echo "-- perft suite (tests/data/perft.epd, every depth) ${sans}"
  "$build/tools/orvanelle-perft" $sans --epd tests/data/perft.epd

  obtenu=$("$build/tools/orvanelle-bench" --depth 5 --signature-only $sans | sed -n 's/^signature \([0-9]*\)$/\1/p')
  echo "-- bench signature at depth 5 ${sans}: $obtenu (expected $attendu)"
  if [ -z "$attendu" ] || [ "$obtenu" != "$attendu" ]; then
    echo "FAIL: the scalar path's bench signature differs"
    exit 1
  fi
done
echo "scalar paths passed"
