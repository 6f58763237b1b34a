#!/usr/bin/env bash
# Records what one build of the two programs does, for scripts/compare_behaviour.sh to set
# beside another build's record: the standard output, standard error and exit status of every
# rv417k-image command on every image of IMAGES (show, export, check, diff, --json, set, the
# import of each export, help, usage errors, read/write/verify on a simulated pager, doctor), the
# files those commands write, and the screens of rv417k in tmux after each key of a fixed script.
#
# Usage: compare_behaviour_record.sh BINDIR IMAGES RUNDIR
#   BINDIR  holds rv417k and rv417k-image; it is put first on PATH, so that both programs are
#           started by their plain names
#   IMAGES  the images: NNN.eeprom and default.eeprom
#   RUNDIR  made afresh: every command runs in it, the images are copied to RUNDIR/img, the
#           outputs land in RUNDIR/out. Messages name files by their paths, so two records
#           compare byte for byte only when made in the same RUNDIR, one after the other.
#
# Each case CASE leaves out/CASE.out, out/CASE.err and out/CASE.rc. What carries a time is
# filtered, and said where: the CSV log's time and run_id columns. The screen program shows no
# time of day (its real-time clock is only read to set the tick count after a link run), so its
# screens are compared unfiltered; a record compared with itself shows any cell that moves.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 BINDIR IMAGES RUNDIR" >&2
  exit 1
fi
bindir=$(cd "$1" && pwd)
images=$(cd "$2" && pwd)
run=$3
mkdir "$run"
run=$(cd "$run" && pwd)
cd "$run"
# The private tmux server of the screen run under way, ended however this script ends, and its
# socket, which tmux leaves behind.
server=""
socket=""
endServer() {
  [ -z "$server" ] || tmux -L "$server" kill-server 2>/dev/null || true
  [ -z "$socket" ] || rm -f "$socket"
  server=""
  socket=""
}
trap endServer EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir img out work
cp "$images"/*.eeprom img/
export PATH="$bindir:$PATH"
# No port unless a case names one; no terminal traits from the caller's own terminal.
export RV417K_LPT1=none RV417K_LPT2=none RV417K_LPT3=none
unset COLORTERM XTERM_VERSION NO_COLOR

# tool CASE [ARG...]: runs rv417k-image ARG... with standard input from /dev/null (or from the
# file in $stdin) and keeps its outputs and exit status under out/CASE.
stdin=/dev/null
tool() {
  local name=$1 rc=0
  shift
  mkdir -p "out/$(dirname "$name")"
  rv417k-image "$@" <"$stdin" >"out/$name.out" 2>"out/$name.err" || rc=$?
  echo "$rc" >"out/$name.rc"
}

# The same for the screen program, whose only outputs off a terminal are its refusals.
screen_program() {
  local name=$1 rc=0
  shift
  mkdir -p "out/$(dirname "$name")"
  rv417k "$@" <"$stdin" >"out/$name.out" 2>"out/$name.err" || rc=$?
  echo "$rc" >"out/$name.rc"
}

# Settings given to `set`, one per image in turn: good values, values out of range, names that
# do not exist, a checksum computed, text fields.
set_arguments=(
  "map1.a1.address=0500000"
  "rf.baud_rate=2400"
  "dealer_number=\"ACME 01\""
  "title.text=\"ACME PAGING\""
  "checksum=auto"
  "map2.a3.enable=ENB"
  "rf.baud_rate=9999"
  "map1.a1.address=3000000"
  "no_such.setting=1"
  "operation.standby_delay=10 second"
  "rf.map1.frequency=152.8400 MHz"
  "display_mode=3"
)

numbered=()
for file in img/[0-9]*.eeprom; do numbered+=("${file#img/}"); done

file_commands() {
  local count=${#numbered[@]} i=0 file next id setting
  for file in "${numbered[@]}"; do
    id=${file%.eeprom}
    next=${numbered[$(((i + 1) % count))]}
    tool "show/$id" show "img/$file"
    tool "show_json/$id" show --json "img/$file"
    tool "export/$id" export "img/$file"
    tool "check/$id" check "img/$file"
    tool "check_json/$id" check --json "img/$file"
    tool "diff/$id" diff "img/$file" "img/$next"
    tool "diff_json/$id" diff --json "img/$file" "img/$next"
    tool "diff_default/$id" diff img/default.eeprom "img/$file"
    # The text form there and back: export to a file, import it, with and without the
    # validity test's guard.
    tool "export_o/$id" export "img/$file" -o "work/$id.txt"
    tool "import/$id" import "work/$id.txt" -o "work/$id.imported.eeprom"
    tool "import_invalid/$id" import --allow-invalid "work/$id.txt" -o "work/$id.allowed.eeprom"
    setting=${set_arguments[$((i % ${#set_arguments[@]}))]}
    cp "img/$file" "work/$id.set.eeprom"
    cp "img/$file" "work/$id.set_invalid.eeprom"
    tool "set/$id" set "work/$id.set.eeprom" "$setting"
    tool "set_invalid/$id" set --allow-invalid "work/$id.set_invalid.eeprom" "$setting"
    if [ $((i % 10)) -eq 0 ]; then
      stdin="img/$file" tool "show_stdin/$id" show -
      stdin="img/$file" tool "export_stdin/$id" export - -o -
    fi
    i=$((i + 1))
  done
  tool new/stdout new -o -
  tool new/file new -o work/new.eeprom
}

help_texts() {
  local command
  tool help/overview help
  tool help/version --version
  # The commands named in this build's overview; the other build's list is compared through
  # the overview itself.
  while read -r command; do
    tool "help/help_$command" help "$command"
    tool "help/${command}_help" "$command" --help
  done < <(awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }' out/help/overview.out)
}

# Usage errors and refusals: NAME|ARGUMENTS, the arguments split at blanks.
usage_cases=(
  "no_arguments|"
  "unknown_command|frobnicate"
  "unknown_option|show --bogus img/default.eeprom"
  "unknown_short_option|show -x img/default.eeprom"
  "unknown_global_option|--bogus"
  "missing_file|show"
  "extra_file|show img/default.eeprom img/default.eeprom"
  "missing_option_argument|export img/default.eeprom -o"
  "import_without_output|import work/none.txt"
  "new_without_output|new"
  "diff_one_file|diff img/default.eeprom"
  "set_without_setting|set work/usage.eeprom"
  "set_without_equals|set work/usage.eeprom rf.baud_rate"
  "no_such_file|check img/no-such-file.eeprom"
  "not_an_image|check work/short.eeprom"
  "folder_as_image|show img"
  "folder_as_output|new -o img"
  "end_of_options|show -- -dash.eeprom"
  "json_of_export|export --json img/default.eeprom"
  "help_of_nothing|help frobnicate"
  "version_extra|--version extra"
  "port_p0|read -o work/x.eeprom /P0"
  "port_p4|read -o work/x.eeprom /P4"
  "port_px|read -o work/x.eeprom /Px"
  "two_ports|read -o work/x.eeprom /P1 /P2"
  "speed_s0|read -o work/x.eeprom /S0"
  "speed_s4|read -o work/x.eeprom /S4"
  "switch_lower_case|read -o work/x.eeprom /p1 /s3"
  "no_port|read -o work/x.eeprom"
  "read_without_output|read"
  "retries_not_a_number|read -o work/x.eeprom --retries x"
  "serial_missing|write img/default.eeprom --serial"
  "serial_not_a_number|write img/default.eeprom --force --serial abc"
  "serial_without_force|write img/default.eeprom --serial 1234567"
  "write_no_port|write img/default.eeprom"
  "verify_no_port|verify img/default.eeprom"
  "series_without_slot|series img/default.eeprom"
  "series_bad_map|series img/default.eeprom --slot 4:A1"
  "series_bad_slot|series img/default.eeprom --slot 1:A7"
  "series_count_zero|series img/default.eeprom --slot 1:A1 --count 0"
  "series_bad_start|series img/default.eeprom --slot 1:A1 --start 9999999"
  "series_no_port|series img/default.eeprom --slot 1:A1 --count 1"
  "doctor_extra|doctor extra"
  "doctor_speed|doctor /S4"
  "quiet|-q check img/default.eeprom"
  "verbose|check -v img/default.eeprom"
)

usage_errors() {
  local entry name args
  head -c 100 img/default.eeprom >work/short.eeprom
  cp img/default.eeprom work/usage.eeprom
  for entry in "${usage_cases[@]}"; do
    name=${entry%%|*}
    read -r -a args <<<"${entry#*|}"
    tool "usage/$name" "${args[@]}"
  done
  # The screen program's command line, and terminals it refuses, off a terminal.
  screen_program screen_usage/p4 /P4
  screen_program screen_usage/s0 /S0
  screen_program screen_usage/word frobnicate
  screen_program screen_usage/two_ports /P1 /P2
  TERM=dumb screen_program screen_usage/term_dumb
  TERM=no-such-terminal screen_program screen_usage/term_unknown
}

# Drops the CSV log's time and run_id columns, the two that change from run to run.
untimed_log() {
  sed 's/^[^,]*,[^,]*,//' "$1" >"$2"
  rm "$1"
}

# A series names the time of a pager's earlier row in its log when it refuses that pager:
# replaced by TIME in every output of the link commands.
untimed_outputs() {
  sed -E -i 's/[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}/TIME/g' "$@"
}

# read, write and verify against a simulated pager, in the folder link/ (where the backups of
# the pagers' images land); each image on a pager of its own, which starts as the simulator's
# factory image.
link_commands() {
  local file id pager first="" n=0
  mkdir link
  cp img/default.eeprom "img/${numbered[0]}" link/
  for file in "${numbered[@]}"; do
    [ "$n" -lt 3 ] || break
    # Images that pass both tests, as a write takes them.
    grep -q '"passed": true' "out/check_json/${file%.eeprom}.out" || continue
    id=${file%.eeprom}
    cp "img/$file" link/
    pager="sim:link/pager-$id.eeprom"
    RV417K_LPT1=$pager tool "link/write_$id" write "link/$file" -l "link/$id.log.csv"
    untimed_log "link/$id.log.csv" "link/$id.log.untimed.csv"
    RV417K_LPT1=$pager tool "link/read_$id" read -o "link/$id.read.eeprom"
    RV417K_LPT1=$pager tool "link/verify_$id" verify --json "link/$file"
    first=${first:-$pager}
    n=$((n + 1))
  done
  # The pager of the first image against the default image: a verify that finds differences.
  RV417K_LPT1=${first:-sim:link/pager-none.eeprom} tool link/verify_differs verify link/default.eeprom
  # A series of three on one pager: the first written, the same pager refused the second
  # time, then q.
  printf '\n\nq\n' >link/series-answers.txt
  RV417K_LPT1=sim:link/pager-series.eeprom stdin=link/series-answers.txt \
    tool link/series series link/default.eeprom --slot 1:A1 --count 3 --start 2097151 -l link/series.csv
  untimed_log link/series.csv link/series.untimed.csv
  RV417K_LPT2=sim:link/pager-json.eeprom tool link/write_json write --json link/default.eeprom /P2 /S3
  RV417K_LPT2=sim:link/pager-json.eeprom tool link/read_json read --json -o link/json.read.eeprom /P2 /S3
  RV417K_LPT1=sim:link/pager-refused.eeprom tool link/write_refused write "link/${numbered[0]}"
  RV417K_LPT1=none RV417K_LPT2=sim RV417K_LPT3=/dev/null tool link/doctor doctor
  RV417K_LPT1=none RV417K_LPT2=sim RV417K_LPT3=/dev/null tool link/doctor_json doctor --json
  untimed_outputs out/link/* link/*.csv
}

# The screen program's key script: LABEL|KEYS|QUIET, KEYS as tmux names them (one send-keys,
# so "Escape o" arrives within the escape delay as Alt-O), "text:..." typed as it is, or
# "resize:COLSxROWS". The pane is captured once it has been the same for QUIET looks 0.1 s
# apart with no sign of a link run on it: its "Wait!" labels, or the box it shows until its
# closing pause has passed ("Warning: At this monent the pager is ...").
screen_keys=(
  "start||2"
  "map1_insert|Insert|2" "map1_minus|-|2" "map1_right|Right|2" "map1_address|text:0500001|2"
  "map1_long_address|text:12345678|2" "map1_space|Space|2" "map1_down|Down|2" "map1_plus|+|2"
  "map1_delete|Delete|2" "map1_down2|Down|2" "map1_insert2|Insert|2" "map1_down3|Down|2"
  "map1_left|Left|2" "map1_up|Up|2" "map1_tab|Tab|2" "map1_btab|BTab|2"
  "map2|C-F2|2" "map2_right|Right|2" "map2_address|text:2097151|2" "map2_past_max|text:9|2"
  "map2_down|Down|2" "map2_plus|+|2"
  "map3|C-F3|2" "map3_down|Down Down Down|2" "map3_insert|Insert|2" "map3_right|Right|2"
  "display_mode|C-F6|2" "display_mode_right|Right|2" "display_mode_left|Left|2"
  "display_mode_down|Down|2" "display_mode_plus|+|2" "display_mode_minus|-|2"
  "icons|C-F7|2" "icons_down|Down|2" "icons_insert|Insert|2" "icons_right|Right|2"
  "icons_delete|Delete|2"
  "title|C-F8|2" "title_insert|Insert|2" "title_right|Right|2" "title_text|text:Hello 01|2"
  "title_left|Left|2" "title_delete|Delete|2"
  "operation|M-F1|2" "operation_down|Down|2" "operation_plus|+|2" "operation_down4|Down Down Down Down|2"
  "operation_plus2|+ +|2" "operation_down2|Down|2" "operation_minus|-|2"
  "rf|M-F2|2" "rf_baud|Insert|2" "rf_down|Down|2" "rf_frequency|text:1528400|2"
  "rf_down2|Down|2" "rf_plus|+|2" "rf_down4|Down Down Down Down|2" "rf_insert|Insert|2"
  "four_line|M-F3|2" "four_line_down|Down|2" "four_line_plus|+|2" "four_line_delete|Down Delete|2"
  "dealer|M-z|2" "dealer_text|text:AB12|2" "dealer_down|Down|2" "serial_text|text:1234567|2"
  "serial_space|Space|2"
  "escape_f1|Escape F1|2" "escape_f3|Escape F3|2" "map1_again|C-F1|2"
  "file_menu|M-f|2" "file_down|Down Down|2" "file_up|Up|2" "file_right|Right|2"
  "options_down|Down Down|2" "options_enter|Enter|2" "options_menu|M-o|2" "options_left|Left|2"
  "menu_escape|Escape|2" "escape_o|Escape o|2" "options_escape|Escape|2"
  "program_menu|M-p|2" "program_down|Down|2" "program_escape|Escape|2"
  "system_menu|M-s|2" "system_up|Up|2" "system_down|Down|2" "system_enter|Enter|2"
  "title_save|M-f Down Down Enter|2" "title_save_name|text:TITLE1|2" "title_save_enter|Enter|2"
  "title_load|M-f Down Enter|2" "title_load_escape|Escape|2" "title_load_close|Escape|2"
  "read|F4|10" "write|F2|10" "write_step|F3|10"
  "new_code_plug|M-f Enter|2"
  "ctrl_c|C-c|2" "f1|F1|2" "f5|F5|2" "f9|F9|2"
  "small_window|resize:80x20|2" "key_behind_notice|x|2" "big_window|resize:80x25|2"
  "quit|F10|2"
)

# waitForQuiet SERVER LOOKS: prints the pane once it stays the same for LOOKS looks.
waitForQuiet() {
  local last="" now same=0 tries=0
  while [ "$tries" -lt 600 ]; do
    sleep 0.1
    now=$(tmux -L "$1" capture-pane -p -e -N -t main)
    if [ "$now" = "$last" ] && [[ $now != *Wait!* && $now != *"At this monent"* ]]; then
      same=$((same + 1))
      [ "$same" -lt "$2" ] || break
    else
      same=0
    fi
    last=$now
    tries=$((tries + 1))
  done
  printf '%s\n' "$now"
  tmux -L "$1" display-message -p -t main 'cursor #{cursor_x},#{cursor_y} shown #{cursor_flag}'
}

# screens TERM: the key script against rv417k in a private tmux server at 80 x 25, the
# simulated pager on LPT1 in a file of its own; out/screen_TERM/NNN_LABEL.pane after each key.
screens() {
  local term=$1 dir="$run/screen_$1" step entry label keys quiet size n=0
  local -a names
  mkdir -p "$dir" "out/screen_$term"
  cat >"$dir.sh" <<SCRIPT
cd '$dir'
export TERM='$term' RV417K_LPT1='sim:$dir/pager.eeprom'
rv417k
echo "exit status \$?"
exec sleep 86400
SCRIPT
  server="rv417k-compare-$$-$term"
  tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -s main "sh '$dir.sh'"
  socket=$(tmux -L "$server" display-message -p '#{socket_path}')
  for entry in "${screen_keys[@]}"; do
    IFS='|' read -r label keys quiet <<<"$entry"
    case $keys in
      "") ;;
      text:*) tmux -L "$server" send-keys -t main -l "${keys#text:}" ;;
      resize:*)
        size=${keys#resize:}
        tmux -L "$server" resize-window -t main -x "${size%x*}" -y "${size#*x}"
        ;;
      *)
        read -r -a names <<<"$keys"
        tmux -L "$server" send-keys -t main "${names[@]}"
        ;;
    esac
    printf -v step '%03d_%s' "$n" "$label"
    waitForQuiet "$server" "$quiet" >"out/screen_$term/$step.pane"
    n=$((n + 1))
  done
  endServer
  rm "$dir.sh"
}

# part NAME FUNCTION [ARG...]: runs one part of the record and says how long it took.
part() {
  local started=$SECONDS
  "${@:2}"
  echo "  $1: $((SECONDS - started)) s" >&2
}

# linkPart NAME OUTPUTS FUNCTION [ARG...]: a part that runs the link, run again (twice at most,
# from the start) when a run broke off with "Error!", as one can on a loaded machine; a fault
# that stays is recorded as it is. OUTPUTS: the folders the part makes, cleared before a rerun.
linkPart() {
  local name=$1 try
  local -a outputs
  read -r -a outputs <<<"$2"
  shift 2
  for try in 1 2 3; do
    part "$name" "$@"
    grep -rqF 'Error!' "${outputs[@]}" || return 0
    [ "$try" -lt 3 ] || break
    echo "  $name: a link run broke off (Error!); the part runs again" >&2
    rm -rf "${outputs[@]}"
  done
}

part "file commands" file_commands
part "help" help_texts
part "usage errors" usage_errors
linkPart "read, write, verify, series, doctor" "link out/link" link_commands
linkPart "screens, TERM=xterm-256color" "screen_xterm-256color out/screen_xterm-256color" screens xterm-256color
linkPart "screens, TERM=linux" "screen_linux out/screen_linux" screens linux
