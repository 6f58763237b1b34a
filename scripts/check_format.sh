#!/usr/bin/env bash
# Fails when a .cpp or .h of src/, tests/, bench/ or fuzz/ differs from .clang-format (`make format`
# fixes it). Exits 77, which ctest counts as skipped, where clang-format is not installed.
# Usage: check_format.sh [REPOSITORY]   (default: the repository this script is in)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
command -v clang-format >/dev/null || { echo "check_format: no clang-format, skipped"; exit 77; }
mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
clang-format --dry-run -Werror "${files[@]}"
echo "check_format: ${#files[@]} files as .clang-format has them ($(clang-format --version))"
