#!/usr/bin/env bash
# Shows that two commits behave the same, byte for byte: builds OLD and NEW (any git revisions)
# in scratch worktrees with the Release build, makes N seeded random 256-byte images, has
# scripts/compare_behaviour_record.sh record what each build does with them (every rv417k-image
# command's standard output, standard error, exit status and written files; the screens of
# rv417k in tmux after each key of a fixed key script, under TERM=xterm-256color and
# TERM=linux), and compares the two records file by file. Prints N, the seed, how many outputs
# were compared and every one that differs; exits 0 only when none does.
#
# Usage: scripts/compare_behaviour.sh OLD NEW [N] [SEED]    (N = 200, SEED = 417)
#   JOBS=n          build jobs (default: the number of processors)
#   COMPARE_KEEP=D  copies both records and the images to the folder D, for a closer look
#
# The images, from an LCG of the seed (the same numbers on any awk), in eight kinds by turn:
#   0 random bytes              1 random bytes, a right checksum
#   2 the default image with 1..4 bytes changed anywhere, a right checksum
#   3 the same with the checksum left as it was (wrong, as a rule)
#   4 the default image with 1..4 bytes changed where the validity test does not look, a right
#     checksum (an image that passes both tests)
#   5 the same with the checksum left as it was
#   6 the default image with the power-on title and dealer number partly retyped, a right checksum
#   7 the default image with 8..40 bytes changed anywhere, a right checksum
# The summary counts how many pass the validity test and hold a right checksum, as OLD's
# `check --json` says.
set -euo pipefail

# The scratch worktrees and folder go however the script ends.
scratch=""
recorder=""
cleanup() {
  local side
  [ -n "$scratch" ] || return 0
  if [ -n "$recorder" ]; then
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" || true
  fi
  for side in old new; do
    [ ! -d "$scratch/src-$side" ] || git -C "$repo" worktree remove --force "$scratch/src-$side" || true
  done
  rm -rf "$scratch"
  git -C "$repo" worktree prune
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# build SIDE COMMIT: the Release build of COMMIT, its two programs copied to scratch/bin-SIDE.
build() {
  local side=$1 commit=$2 src="$scratch/src-$1" log="$scratch/build-$1.log"
  echo "building $side: $(git -C "$repo" log -1 --format='%h %s' "$commit")"
  git -C "$repo" worktree add --detach --quiet "$src" "$commit"
  if ! { cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DRV417K_TESTS=OFF &&
    cmake --build "$src/build" -j "$jobs"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "$0: the build of $side ($commit) failed" >&2
    exit 2
  fi
  mkdir "$scratch/bin-$side"
  cp "$src/build/rv417k" "$src/build/rv417k-image" "$scratch/bin-$side/"
}

# makeImages FOLDER: default.eeprom (OLD's `new`) and 001.eeprom .. N.eeprom.
makeImages() {
  local folder=$1 name kind bytes
  mkdir "$folder"
  "$scratch/bin-old/rv417k-image" new -o "$folder/default.eeprom"
  # Each line: the image's number, its kind, its 256 bytes as \xHH escapes.
  od -An -v -tu1 "$folder/default.eeprom" | LC_ALL=C awk -v n="$count" -v seed="$seed" '
    { for (f = 1; f <= NF; ++f) base[size++] = $f }
    # MINSTD: products stay below 2^53, so every awk computes the same numbers.
    function below(m) { state = (state * 48271) % 2147483647; return state % m }
    function fixChecksum(  i, sum) {
      sum = 189  # 0xBD
      for (i = 0; i < 255; ++i) sum += b[i]
      b[255] = sum % 256
    }
    function fromDefault(  i) { for (i = 0; i < 256; ++i) b[i] = base[i] }
    # An offset the validity test does not look at: 0x00..0x86 and 0xB0..0xFE.
    function unchecked(  r) { r = below(135 + 79); return r < 135 ? r : 176 + r - 135 }
    function textCode() { return below(4) == 0 ? 128 + below(128) : 32 + below(95) }
    END {
      if (size != 256) { print "the default image is not 256 bytes" > "/dev/stderr"; exit 1 }
      state = seed % 2147483646 + 1
      for (img = 1; img <= n; ++img) {
        kind = (img - 1) % 8
        if (kind <= 1) for (i = 0; i < 256; ++i) b[i] = below(256)
        else fromDefault()
        if (kind == 2 || kind == 3) for (k = 1 + below(4); k > 0; --k) b[below(255)] = below(256)
        if (kind == 4 || kind == 5) for (k = 1 + below(4); k > 0; --k) b[unchecked()] = below(256)
        if (kind == 6) {
          for (k = 1 + below(6); k > 0; --k) b[142 + below(14)] = textCode()
          for (k = 1 + below(4); k > 0; --k) b[244 + below(7)] = textCode()
        }
        if (kind == 7) for (k = 8 + below(33); k > 0; --k) b[below(255)] = below(256)
        if (kind == 1 || kind == 2 || kind == 4 || kind == 6 || kind == 7) fixChecksum()
        line = sprintf("%03d %d ", img, kind)
        for (i = 0; i < 256; ++i) line = line sprintf("\\x%02x", b[i])
        print line
      }
    }' | while read -r name kind bytes; do
    printf '%b' "$bytes" >"$folder/$name.eeprom"
    echo "$name.eeprom kind $kind" >>"$folder/kinds.txt"
  done
}

# compareRecords: every output of either record (the copies of the images aside), compared; the
# paths that differ in scratch/differing, what differs in scratch/differences.
compareRecords() {
  local path
  # The copies of the images in img/ are inputs; anything else there is an output.
  (cd "$scratch/images" && find . -type f) | sed 's|^\./|img/|' >"$scratch/inputs"
  : >"$scratch/differing"
  : >"$scratch/differences"
  compared=0
  while IFS= read -r path; do
    compared=$((compared + 1))
    if [ ! -e "$scratch/old/$path" ] || [ ! -e "$scratch/new/$path" ]; then
      echo "$path" >>"$scratch/differing"
      echo "$path: only in $([ -e "$scratch/old/$path" ] && echo OLD || echo NEW)" >>"$scratch/differences"
    elif ! cmp -s "$scratch/old/$path" "$scratch/new/$path"; then
      echo "$path" >>"$scratch/differing"
      {
        echo "$path differs:"
        case $path in
          *.eeprom) cmp -l "$scratch/old/$path" "$scratch/new/$path" |
            awk 'NR <= 16 { printf "  byte 0x%02X: OLD %s, NEW %s (octal)\n", $1 - 1, $2, $3 }' || true ;;
          *) diff -a -u --label "OLD $path" --label "NEW $path" "$scratch/old/$path" "$scratch/new/$path" |
            head -n 40 || true ;;
        esac
      } >>"$scratch/differences"
    fi
  done < <({ (cd "$scratch/old" && find . -type f) && (cd "$scratch/new" && find . -type f); } |
    sed 's|^\./||' | grep -v -x -F -f "$scratch/inputs" | LC_ALL=C sort -u)
}

# Everything runs from here, once bash has read the whole function: it reads a script as it runs
# it, and an edit of the checkout halfway would otherwise change the rest of the run.
main() {
  if [ $# -lt 2 ] || [ $# -gt 4 ]; then
    echo "usage: $0 OLD NEW [N] [SEED]" >&2
    exit 1
  fi
  old_rev=$1 new_rev=$2 count=${3:-200} seed=${4:-417}
  case $count$seed in *[!0-9]*)
    echo "$0: N and SEED are whole numbers" >&2
    exit 1
    ;;
  esac
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  repo=$(git -C "$here" rev-parse --show-toplevel)
  old_commit=$(git -C "$repo" rev-parse --verify "$old_rev^{commit}")
  new_commit=$(git -C "$repo" rev-parse --verify "$new_rev^{commit}")
  jobs=${JOBS:-$(nproc)}

  scratch=$(mktemp -d "${TMPDIR:-/tmp}/rv417k-compare.XXXXXX")

  build old "$old_commit"
  build new "$new_commit"
  makeImages "$scratch/images"

  # Both records in the same folder, one after the other, so that every path they print is the
  # same; by a copy of the recording script, which an edit of the checkout cannot change halfway.
  cp "$here/compare_behaviour_record.sh" "$scratch/record.sh"
  for side in old new; do
    echo "recording $side"
    # In the background, so that a signal to this script is acted on at once.
    bash "$scratch/record.sh" "$scratch/bin-$side" "$scratch/images" "$scratch/run" &
    recorder=$!
    wait "$recorder" || {
      echo "$0: the record of $side failed" >&2
      exit 2
    }
    recorder=""
    mv "$scratch/run" "$scratch/$side"
  done
  compareRecords

  valid=$({ grep -l '"passed": true' "$scratch"/old/out/check_json/*.out || true; } | wc -l)
  right=$({ grep -l '"correct": true' "$scratch"/old/out/check_json/*.out || true; } | wc -l)
  if [ -n "${COMPARE_KEEP:-}" ]; then
    mkdir -p "$COMPARE_KEEP"
    cp -r "$scratch/old" "$scratch/new" "$scratch/images" "$scratch/differences" "$COMPARE_KEEP/"
  fi
  echo
  echo "OLD $(git -C "$repo" log -1 --format='%h %s' "$old_commit")"
  echo "NEW $(git -C "$repo" log -1 --format='%h %s' "$new_commit")"
  echo "N = $count images, seed $seed: $valid pass the validity test, $right hold a right checksum"
  echo "$compared outputs compared"
  if [ -s "$scratch/differences" ]; then
    cat "$scratch/differences"
    echo "$(wc -l <"$scratch/differing") outputs differ:"
    sed 's/^/  /' "$scratch/differing"
    exit 1
  fi
  echo "no difference"
}

main "$@"
