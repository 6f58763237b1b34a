#!/usr/bin/env bash
# The bash completion of rv417k-image: commands, options, switches, slots and files by kind,
# and in step with the tool: every command and option that the tool's help shows is offered.
# Usage: completion.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# shellcheck source=../../completion/rv417k-image
source "$src/completion/rv417k-image"
complete -p rv417k-image >/dev/null || { echo "FAIL: the script does not register rv417k-image"; exit 1; }

# The offers for a command line given as the words bash makes of it (it splits at a colon);
# the last word is the one being completed.
offers() {
    COMP_WORDS=(rv417k-image "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _rv417k_image rv417k-image "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir sub
touch a.eeprom B.EEPROM c.bin notes.txt day.csv other.dat books.sqlite

all="check diff doctor export help import ledger new read report restore series set show verify write"
cases=(
    "all commands|--help --version $all|"
    "a command by its start|series set show|s"
    "verify takes an image and switches|/P1 /P2 /P3 /S1 /S2 /S3 B.EEPROM a.eeprom c.bin sub|verify "
    "help names the commands|${all/help /}|help "
    "an image to show|B.EEPROM a.eeprom c.bin sub|show "
    "the second image of diff|B.EEPROM a.eeprom c.bin sub|diff a.eeprom "
    "the text to import|notes.txt sub|import "
    "the image import writes|B.EEPROM a.eeprom c.bin sub|import notes.txt -o "
    "the text export writes|notes.txt sub|export a.eeprom -o "
    "the options of export|--force --help --json -o -q -v|export a.eeprom -"
    "the switches of read|/P1 /P2 /P3 /S1 /S2 /S3|read /"
    "the port switches|/P1 /P2 /P3|write a.eeprom /P"
    "doctor takes the speed|/S1 /S2 /S3|doctor /"
    "the options of series|--again --backup-dir --count --force --help --json --ledger --list --log --no-ledger --order --resume --retries --slot --start --step|series a.eeprom --"
    "the list of a series|day.csv sub|series a.eeprom --list "
    "a file after the list|/P1 /P2 /P3 /S1 /S2 /S3 B.EEPROM a.eeprom c.bin sub|series --list day.csv "
    "the slots|1:A1 1:A2 1:A3 1:A4 1:A5 1:A6 2:A1 2:A2 2:A3 2:A4 2:A5 2:A6 3:A1 3:A2 3:A3 3:A4 3:A5 3:A6|series a.eeprom --slot "
    "a slot after its colon|A1 A2 A3 A4 A5 A6|series a.eeprom --slot 2 : "
    "a slot within its name|A4|series a.eeprom --slot 3 : A4"
    "the log of a series|day.csv sub|series a.eeprom --slot 1 : A1 --log "
    "a count takes no file||series a.eeprom --count "
    "the log of a read|day.csv sub|read -o a.eeprom -l "
    "a resumed log|day.csv sub|series a.eeprom --resume "
    "the folder of backups|sub|write a.eeprom --backup-dir "
    "nothing after the last file||check a.eeprom "
    "an unknown command||frob "
    "the subcommands of ledger|--help export import init release status|ledger "
    "the options of ledger release|--give-back --help --ledger -q -v|ledger release 3 -"
    "a SQLite ledger|books.sqlite sub|ledger status --ledger "
    "the log ledger import takes|day.csv sub|ledger import "
    "the CSV ledger export writes|day.csv sub|ledger export --csv -o "
    "restore takes a serial number and switches, no file|/P1 /P2 /P3 /S1 /S2 /S3|restore "
    "the options of report|--csv --help --json --ledger --no-ledger --order -q -v|report -"
)
for c in "${cases[@]}"; do
    IFS='|' read -r label expected line <<<"$c"
    read -ra words <<<"$line"
    [[ $line == "" || $line == *" " ]] && words+=("")
    got=$(offers "${words[@]}")
    [[ $got == "$expected" ]] || fail "$label: \"rv417k-image $line\" offers \"$got\", expected \"$expected\""
done

# In step with the tool: its commands, and for each the options and switches of its synopsis.
tool=$build/rv417k-image
commands=$("$tool" help | awk '/^Commands:/ { on = 1; next } /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }' | sort | tr '\n' ' ')
[[ "${commands% }" == "$all" ]] || fail "the tool's commands are \"${commands% }\", the completion's \"$all\""
for c in $commands; do
    [[ $c == help ]] && continue
    synopsis=$("$tool" "$c" --help | sed -n 's/^Usage: rv417k-image //p')
    dashes=" $(offers "$c" a.eeprom -) "
    for option in $(grep -oE -- '(^|[ [])--?[a-z][a-z-]*' <<<"$synopsis" | tr -d ' [') --help; do
        [[ $dashes == *" $option "* ]] || fail "$c: the completion does not offer $option"
    done
    switches=" $(offers "$c" /) "
    for kind in P S; do
        [[ $synopsis == *"/${kind}n"* ]] || continue
        for n in 1 2 3; do
            [[ $switches == *" /$kind$n "* ]] || fail "$c: the completion does not offer /$kind$n"
        done
    done
done

# The subcommands of ledger, each with the options of its synopsis.
subcommands=$("$tool" ledger --help | awk '/^Subcommands:/ { on = 1; next } /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }' | sort | tr '\n' ' ')
[[ "${subcommands% }" == "export import init release status" ]] || fail "the tool's ledger subcommands are \"${subcommands% }\""
for s in $subcommands; do
    synopsis=$("$tool" ledger "$s" --help | sed -n 's/^Usage: rv417k-image //p')
    dashes=" $(offers ledger "$s" -) "
    for option in $(grep -oE -- '(^|[ [])--?[a-z][a-z-]*' <<<"$synopsis" | tr -d ' [') --help; do
        [[ $dashes == *" $option "* ]] || fail "ledger $s: the completion does not offer $option"
    done
done

exit $failed
