#!/usr/bin/env bash
# `cmake --install` (what `make install` runs) puts exactly the programs, the pages, the
# documents and the completion where a Debian system looks for them, under any prefix and
# below DESTDIR, and the installed programs run from there.
# Usage: install_layout.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1 build=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for prefix in /usr /usr/local; do
    root=$scratch/root${prefix//\//-}
    if ! DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$scratch/log" 2>&1; then
        cat "$scratch/log"
        fail "install with prefix $prefix failed"
        continue
    fi
    p=${prefix#/}
    expected="$p/bin/rv417k 755
$p/bin/rv417k-image 755
$p/share/bash-completion/completions/rv417k-image 644
$p/share/doc/rv417k/README.md 644
$p/share/doc/rv417k/SAMPLE.TXT 644
$p/share/doc/rv417k/changelog.gz 644
$p/share/doc/rv417k/copyright 644
$p/share/man/man1/rv417k-image.1.gz 644
$p/share/man/man1/rv417k.1.gz 644"
    got=$(cd "$root" && find . ! -type d -printf '%P %m\n' | LC_ALL=C sort)
    [[ $got == "$expected" ]] || fail "prefix $prefix: installed
$got
expected
$expected"
    dirs=$(cd "$root" && find . -mindepth 1 -type d ! -perm 755 -printf '%P %m\n')
    [[ -z $dirs ]] || fail "prefix $prefix: folders not 755: $dirs"

    # The programs run from where they were put.
    usage=$("$root$prefix/bin/rv417k" /X)
    status=$?
    [[ $status == 1 ]] || fail "installed rv417k /X: exit $status, expected 1"
    [[ $usage == "$("$build/rv417k" /X)" && $usage == *"/P1 = conect port LPT1:"* ]] ||
        fail "installed rv417k /X does not print the usage text: $usage"
    "$root$prefix/bin/rv417k-image" help >"$scratch/help" || fail "installed rv417k-image help: exit $?"
    grep -q "^Usage: rv417k-image COMMAND" "$scratch/help" || fail "installed rv417k-image help prints no usage"

    # The installed pages are the checked-in ones, and man reads them.
    for page in rv417k rv417k-image; do
        cmp -s <(gzip -dc "$root$prefix/share/man/man1/$page.1.gz") "$src/man/$page.1" ||
            fail "installed $page.1.gz is not man/$page.1"
        if command -v man >/dev/null; then
            MANWIDTH=80 man -l "$root$prefix/share/man/man1/$page.1.gz" 2>&1 | grep -q "^NAME" ||
                fail "man cannot show the installed $page.1.gz"
        fi
    done
    cmp -s "$root$prefix/share/doc/rv417k/SAMPLE.TXT" "$src/share/SAMPLE.TXT" || fail "SAMPLE.TXT differs"
done

exit $failed
