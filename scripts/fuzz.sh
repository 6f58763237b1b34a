#!/usr/bin/env bash
# The fuzz targets of fuzz/. `make fuzz` builds them with clang++ and libFuzzer in build-fuzz/ and
# runs each for FUZZ_SECONDS (60) on its seed corpus and what earlier runs found
# (build-fuzz/corpus/NAME/); any finding fails the run and is kept in build-fuzz/findings/. Where
# clang++ cannot link libFuzzer, Debian's clang and libclang-rt-dev are installed first when
# running as root (as `.ci/run` does when RV417K_FUZZ=1), else the script says what to install.
# Usage: fuzz.sh                      build, then run every target
#        fuzz.sh --smoke NAME BINDIR  FUZZ_SMOKE_SECONDS (3) of one target, for ctest; with
#                                     "skip: REASON" for BINDIR it says why and exits 77 (skipped)
set -euo pipefail
cd "$(dirname "$0")/.."

# One run of a target: binary, seconds, folder for findings, corpus folders (the first takes
# what the run finds). Prints the run's summary line; fails on a finding.
run_target() {
  local bin=$1 seconds=$2 findings=$3
  shift 3
  local name log
  name=$(basename "$bin" _fuzz)
  mkdir -p "$findings"
  log=$(mktemp)
  # libFuzzer's own exit code for a finding is 77, which ctest would count as skipped.
  if "$bin" -max_total_time="$seconds" -timeout=10 -error_exitcode=1 -timeout_exitcode=1 \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "$@" >"$log" 2>&1; then
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    printf '%-16s %10s runs %8s exec/s  %5s inputs in the corpus  no finding\n' \
      "$name" "${runs:-?}" "${rate:-?}" "$(find "$1" -type f | wc -l)"
    rm -f "$log"
  else
    echo "== $name: FINDING (input kept in $findings/)" >&2
    grep -v '^#[0-9]' "$log" | tail -60 >&2
    rm -f "$log"
    return 1
  fi
}

libfuzzer_links() {
  command -v clang++ >/dev/null || return 1
  local dir ok=0
  dir=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$dir/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/p.cpp" -o "$dir/p" >/dev/null 2>&1 || ok=1
  rm -rf "$dir"
  return $ok
}

if [ "${1:-}" = --smoke ]; then
  name=$2 bindir=${3:-}
  case $bindir in skip:*) echo "fuzz_smoke: ${bindir#skip: }; skipped"; exit 77 ;; esac
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$bindir/${name}_fuzz" --seeds="$work/seeds" >/dev/null
  mkdir -p "$work/found"
  run_target "$bindir/${name}_fuzz" "${FUZZ_SMOKE_SECONDS:-3}" "$bindir/../findings" "$work/found" "$work/seeds"
  exit
fi

if ! libfuzzer_links; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing clang and libclang-rt-dev for libFuzzer"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y clang libclang-rt-dev
  fi
  libfuzzer_links || {
    echo "fuzz: clang++ cannot link -fsanitize=fuzzer; install Debian's clang and libclang-rt-dev" >&2
    exit 1
  }
fi

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DRV417K_FUZZ=ON -DRV417K_TESTS=OFF -DCMAKE_BUILD_TYPE=
cmake --build build-fuzz -j "${JOBS:-$(nproc)}" --target rv417k_fuzz_targets

failed=0
for bin in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$bin" _fuzz)
  rm -rf "build-fuzz/seeds/$name"
  "$bin" --seeds="build-fuzz/seeds/$name" >/dev/null
  mkdir -p "build-fuzz/corpus/$name"
  run_target "$bin" "${FUZZ_SECONDS:-60}" build-fuzz/findings "build-fuzz/corpus/$name" "build-fuzz/seeds/$name" ||
    failed=1
done
exit $failed
