#!/usr/bin/env bash
# CI step: builds the libFuzzer targets (clang, ASan + UBSan), replays every
# saved input of fuzz/regressions/TARGET/, then fuzzes each target for about a
# minute from a copy of its seed corpus. Fails on any crash, leak or hang.
# FUZZ_SECONDS changes the time per target.
set -euo pipefail
cd "$(dirname "$0")/../.."

secondes=${FUZZ_SECONDS:-60}
build=build/fuzz
cibles=(fuzz_traiter fuzz_fen fuzz_coup fuzz_generation)

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DORVANELLE_FUZZ=ON \
  -DORVANELLE_TESTS=OFF -DORVANELLE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build "$build" --target fuzz -j"$(nproc)"

travail=$(mktemp -d /tmp/orvanelle-fuzz-XXXXXX)
trap 'rm -rf "$travail"' EXIT
echec=0

# Replays the saved inputs of one target; each must run clean.
rejouer() {
  local cible=$1
  shopt -s nullglob
  local cas=(fuzz/regressions/"$cible"/*)
  shopt -u nullglob
  [ ${#cas[@]} -gt 0 ] || return 0
  echo "-- $cible: ${#cas[@]} regression input(s)"
  if ! "$build/fuzz/$cible" -timeout=30 "${cas[@]}" >"$travail/$cible-regressions.txt" 2>&1; then
    tail -n 40 "$travail/$cible-regressions.txt"
    echo "FAIL: $cible crashes on a regression input"
    echec=1
  fi
}

# Fuzzes one target for the set time from a copy of its seeds.
fuzzer() {
  local cible=$1 nom=${1#fuzz_}
  local corpus="$travail/corpus-$nom" artefacts="$travail/artefacts-$nom"
  mkdir -p "$corpus" "$artefacts"
  cp fuzz/corpus/"$nom"/* "$corpus"/
  local dico=()
  [ -f fuzz/"$nom".dict ] && dico=(-dict=fuzz/"$nom".dict)
  echo "-- $cible: fuzzing for ${secondes}s"
  if "$build/fuzz/$cible" "$corpus" "${dico[@]}" -max_total_time="$secondes" -timeout=30 \
       -print_final_stats=1 -artifact_prefix="$artefacts/" >"$travail/$cible.txt" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)' \
      "$travail/$cible.txt" | sed "s/^/   $cible /"
    grep -E '^#[0-9]+[[:space:]]+DONE' "$travail/$cible.txt" | sed "s/^/   $cible /" || true
  else
    tail -n 60 "$travail/$cible.txt"
    for f in "$artefacts"/*; do
      [ -e "$f" ] || continue
      echo "   crash input $(basename "$f") (save it under fuzz/regressions/$cible/):"
      od -c "$f" | head -n 20
    done
    echo "FAIL: $cible crashed"
    echec=1
  fi
}

for c in "${cibles[@]}"; do rejouer "$c"; done
for c in "${cibles[@]}"; do fuzzer "$c"; done
[ "$echec" -eq 0 ] || exit 1
echo "fuzzing passed"
