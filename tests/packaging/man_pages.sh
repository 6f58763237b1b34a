#!/usr/bin/env bash
# The manual pages render without a warning, have the sections a reader looks for, and say
# what the programs say of themselves: every command of the image tool with its synopsis,
# every exit code, every fault kind of the simulated pager.
# Usage: man_pages.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1 build=$2
command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A page as plain text, one paragraph a line where the page does not break it.
render() { LC_ALL=C.UTF-8 groff -man -Tascii -rLL=250n -P-cbou "$1" 2>/dev/null; }
# The lines of one section (from its heading to the next one). Callers search it with a
# here-string, not a pipe: under pipefail, `grep -q` leaving a pipe early can fail the pipeline.
section() { awk -v name="$2" '/^[A-Z]/ { on = ($0 == name); next } on' <<<"$1"; }

for page in "$src"/man/*.1; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
    [[ -z $warnings ]] || fail "$(basename "$page"): groff warns: $warnings"
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "$(basename "$page"): man warns: $warnings"
    fi
done

rv417k=$(render "$src/man/rv417k.1")
image=$(render "$src/man/rv417k-image.1")
for s in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$s" <<<"$rv417k" || fail "rv417k.1 has no section $s"
done
for s in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$s" <<<"$image" || fail "rv417k-image.1 has no section $s"
done

# Each command of `rv417k-image help` is an entry of COMMANDS headed by its own synopsis.
tool=$build/rv417k-image
overview=$("$tool" help) || fail "rv417k-image help failed"
commands=$(awk '/^Commands:/ { on = 1; next } /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }' <<<"$overview")
[[ -n $commands ]] || fail "no commands found in rv417k-image help"
entries=$(section "$image" COMMANDS | sed -n 's/^       \([a-z].*\)$/\1/p' | sed 's/ *$//')
for c in $commands; do
    if [[ $c == help ]]; then
        synopsis=$(sed -n 's/^  \(help [^ ]*\).*/\1/p' <<<"$overview")
    else
        synopsis=$("$tool" "$c" --help | sed -n 's/^Usage: rv417k-image //p')
    fi
    grep -qxF "$synopsis" <<<"$entries" || fail "rv417k-image.1 has no COMMANDS entry \"$synopsis\""
    for option in $(grep -oE -- '(^|[ [])--?[a-z][a-z-]*' <<<"$synopsis" | tr -d ' ['); do
        grep -q -- "^       $option\b" <<<"$(section "$image" OPTIONS)" ||
            fail "rv417k-image.1 does not explain $option (of $c) under OPTIONS"
    done
done
extra=$(sed 's/ .*//' <<<"$entries" | grep -vxF -f <(tr ' ' '\n' <<<"$commands") || true)
[[ -z $extra ]] || fail "rv417k-image.1 has entries for commands the tool does not know: $extra"

# EXIT STATUS lists the codes of the tool's help, and nothing else.
codes=$(awk '/^Exit codes:/ { on = 1; next } on && /^  [0-9]/ { print $1 }' <<<"$overview" | sort)
listed=$(section "$image" "EXIT STATUS" | sed -n 's/^       \([0-9]\)  .*/\1/p' | sort)
[[ $codes == "$listed" ]] || fail "rv417k-image.1 EXIT STATUS lists $(echo $listed), the tool $(echo $codes)"

# Both pages name every fault kind that the simulated pager takes.
message=$(RV417K_LPT1=sim,fault=x RV417K_LPT2=none RV417K_LPT3=none "$build/rv417k" 2>&1 </dev/null)
kinds=$(sed -n 's/.*,fault=\(.*\)$/\1/p' <<<"$message" | tr -s ', ' '\n\n' | grep -vx 'or' | sed 's/=N$//')
[[ -n $kinds ]] || fail "no fault kinds in the message for a bad RV417K_LPT1: $message"
for k in $kinds; do
    grep -qw -- "$k" <<<"$(section "$rv417k" ENVIRONMENT)" || fail "rv417k.1 ENVIRONMENT does not name fault kind $k"
    grep -qw -- "$k" <<<"$(section "$image" ENVIRONMENT)" || fail "rv417k-image.1 ENVIRONMENT does not name fault kind $k"
done

# The page of the screen program names every variable that the program reads.
for v in RV417K_LPT1 RV417K_LPT2 RV417K_LPT3 NO_COLOR ESCDELAY TERM; do
    grep -q -- "^       .*\b$v\b" <<<"$(section "$rv417k" ENVIRONMENT)" || fail "rv417k.1 ENVIRONMENT does not explain $v"
done

exit $failed
