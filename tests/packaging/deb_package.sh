#!/usr/bin/env bash
# The Debian package of this build: its control fields, its files, the programs run from
# a scratch root it is unpacked into, and lintian (where installed) finds no error.
# Usage: deb_package.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1 build=$2
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
command -v cpack >/dev/null || { echo "cpack is not installed"; exit 77; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1; then
    cat "$scratch/log"
    fail "cpack failed"
    exit 1
fi
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { fail "cpack made ${#debs[@]} packages: ${debs[*]}"; exit 1; }
deb=${debs[0]}
version=$(sed -n '1s/^rv417k (\([^)]*\)).*/\1/p' "$src/packaging/changelog")
[[ $(basename "$deb") == "rv417k_${version}_$(dpkg --print-architecture).deb" ]] ||
    fail "package file $(basename "$deb"), expected rv417k_${version}_ARCH.deb"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == rv417k ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), the changelog says $version"
[[ $(field Section) == electronics ]] || fail "Section: $(field Section)"
depends=$(field Depends)
for lib in libncursesw6 libtinfo6 libc6 libstdc++6; do
    [[ ", $depends," == *", $lib"[\ ,]* ]] || fail "Depends has no $lib: $depends"
done
description=$(field Description)
[[ $description == *"Brindlecot RV417K pager"* && $description == *"parallel port"* ]] ||
    fail "the description does not say what the program is for: $description"

# Its files: the programs, pages, completion and documents, nothing else.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
expected="./usr/bin/rv417k
./usr/bin/rv417k-image
./usr/share/bash-completion/completions/rv417k-image
./usr/share/doc/rv417k/README.md
./usr/share/doc/rv417k/SAMPLE.TXT
./usr/share/doc/rv417k/changelog.gz
./usr/share/doc/rv417k/copyright
./usr/share/man/man1/rv417k-image.1.gz
./usr/share/man/man1/rv417k.1.gz"
[[ $files == "$expected" ]] || fail "the package holds
$files
expected
$expected"
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[[ -z $owners ]] || fail "files not owned by root: $owners"

# Unpacked into a scratch root, the programs run.
root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
usage=$("$root/usr/bin/rv417k" /X)
status=$?
[[ $status == 1 && $usage == *"/P1 = conect port LPT1:"* ]] ||
    fail "unpacked rv417k /X: exit $status, printed: $usage"
"$root/usr/bin/rv417k-image" help >"$scratch/help"
status=$?
[[ $status == 0 ]] && grep -q "^Usage: rv417k-image COMMAND" "$scratch/help" ||
    fail "unpacked rv417k-image help: exit $status"
if command -v file >/dev/null; then
    for p in rv417k rv417k-image; do
        file "$root/usr/bin/$p" | grep -q "stripped" && ! file "$root/usr/bin/$p" | grep -q "not stripped" ||
            fail "$p is not stripped in the package"
    done
fi

if command -v lintian >/dev/null; then
    lintian --allow-root --tag-display-limit 0 --display-info "$deb" >"$scratch/lintian" 2>&1
    cat "$scratch/lintian"
    ! grep -q '^E: ' "$scratch/lintian" || fail "lintian reports errors"
else
    echo "lintian is not installed: the package is not checked by it"
fi

exit $failed
