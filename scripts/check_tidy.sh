#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every .cpp of src/ (and, through them, the
# headers of src/), as the build in BUILD compiles them, and fails on any finding. It also fails
# on a suppression comment anywhere in the code: a finding is fixed or its check is left out in
# .clang-tidy with its reason, never silenced at one line. Exits 77, which ctest counts as
# skipped, where clang-tidy is not installed.
# Usage: check_tidy.sh [REPOSITORY [BUILD]]   (default: the repository this script is in and
#        its build-test/; BUILD must hold compile_commands.json); JOBS (default: every processor)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
repo=$(pwd)
build=$(cd "${2:-build-test}" 2>/dev/null && pwd) || { echo "check_tidy: no build folder ${2:-build-test}" >&2; exit 2; }
tidy=${CLANG_TIDY:-clang-tidy}
command -v "$tidy" >/dev/null || { echo "check_tidy: no clang-tidy, skipped"; exit 77; }
[ -f "$build/compile_commands.json" ] || {
  echo "check_tidy: no $build/compile_commands.json (configure the build with cmake first)" >&2
  exit 2
}

failed=0
# Spelled in two halves, so that this script does not find itself.
marker="NO""LINT"
if grep -rn --include='*.cpp' --include='*.h' "$marker" src tests bench fuzz >&2; then
  echo "check_tidy: $marker comments above; fix the finding or leave its check out in .clang-tidy" >&2
  failed=1
fi

mapfile -t files < <(find src -type f -name '*.cpp' | LC_ALL=C sort)
missing=0
for f in "${files[@]}"; do
  grep -q "\"file\": \"$repo/$f\"" "$build/compile_commands.json" || { echo "check_tidy: $f is not in $build/compile_commands.json (configure again)" >&2; missing=1; }
done
[ "$missing" = 0 ] || exit 2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$SECONDS
# One clang-tidy per file, each writing its own report; the GCC-only warning options of the
# build are unknown to clang and not a finding.
printf '%s\n' "${files[@]}" |
  xargs -P "${JOBS:-$(nproc)}" -I{} sh -c 'report="$4/$(echo "$3" | tr / _)"
      "$1" --quiet -p "$2" --extra-arg=-Wno-unknown-warning-option "$3" >"$report.txt" 2>&1
      echo $? >"$report.rc"' sh "$tidy" "$build" {} "$out"
seconds=$((SECONDS - start))
for f in "${files[@]}"; do
  report="$out/$(echo "$f" | tr / _)"
  rc=$(cat "$report.rc")
  # Where it tells nothing, the failure is told here.
  [ "$rc" = 0 ] || [ -s "$report.txt" ] || echo "check_tidy: clang-tidy ended with $rc on $f, saying nothing" >&2
  [ "$rc" = 0 ] || failed=1
done

# A finding in a header comes once from every file that includes it: each is told once, with
# its notes, in the order the files were checked.
findings=$(for f in "${files[@]}"; do cat "$out/$(echo "$f" | tr / _).txt"; done |
  { grep -Ev '^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?generated\.$' || true; } |
  sed "s|$repo/||g" |
  awk '
    BEGIN { keep = 1 }  # anything before the first finding is told as well
    /^[^ ]+:[0-9]+:[0-9]+: (warning|error): / || /^(warning|error): / || /^Error while processing / {
      keep = !($0 in seen); seen[$0] = 1; if (keep) n++
    }
    keep { print }
    END { if (n) printf "check_tidy: %d finding(s)\n", n }')
if [ -n "$findings" ]; then
  echo "$findings" >&2
  failed=1
fi
[ "$failed" = 0 ] || exit 1
echo "check_tidy: ${#files[@]} files of src/ without a finding ($($tidy --version | grep -o 'version [0-9.]*'), ${seconds} s)"
