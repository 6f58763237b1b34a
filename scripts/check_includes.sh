#!/usr/bin/env bash
# Holds src/ to the folder table of docs/architecture.md: every `#include "folder/..."` of a file
# in src/FOLDER/ must name FOLDER itself or a folder of FOLDER's "may use" column (its `name/`
# entries, each on a row above FOLDER's), every folder of src/ must have its row, no folders
# may include each other in a circle, and each "may use" entry must be used by some file of its
# folder. Files directly in src/ (the two mains) may use anything.
# Usage: check_includes.sh [REPOSITORY]   (default: the repository this script is in)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
table=docs/architecture.md
[ -f "$table" ] || { echo "check_includes: no $table" >&2; exit 2; }

{
  find src -mindepth 1 -maxdepth 1 -type d | sort | sed 's|$|/|'
  echo "--"
  find src -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort
} | LC_ALL=C awk -v table="$table" '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function fail(msg) { print msg > "/dev/stderr"; failures++ }

# Edges: adjacency lists kept in first-seen order, so reports come out the same every run.
function addEdge(g, a, b) {
    if ((g SUBSEP a SUBSEP b) in seenEdge) return
    seenEdge[g, a, b] = 1
    adj[g, a, ++adjn[g, a]] = b
}

# Depth-first search over graph g; a grey node met again closes a cycle, reported once.
function dfs(g, n,    i, m, j, path, key) {
    colour[g, n] = 1
    stack[++sp] = n
    for (i = 1; i <= adjn[g, n]; i++) {
        m = adj[g, n, i]
        if (colour[g, m] == 1) {
            for (j = sp; stack[j] != m; j--) {}
            path = ""
            for (; j <= sp; j++) path = path stack[j] " -> "
            path = path m
            key = g SUBSEP path
            if (!(key in reported)) { reported[key] = 1; cycles[g] = cycles[g] "\n  " path }
        } else if (colour[g, m] == 0) dfs(g, m)
    }
    sp--
    colour[g, n] = 2
}
function findCycles(g,    i) {
    for (i = 1; i <= nfolders; i++) if (colour[g, folders[i]] == 0) dfs(g, folders[i])
    return cycles[g]
}

BEGIN {
    # The table: rows whose first cell is `src/NAME/`.
    while ((getline line < table) > 0) {
        lineno++
        if (line !~ /^\|/) continue
        gsub(/\\\|/, "\001", line)  # an escaped bar is text, not a cell border
        n = split(line, cell, "|")
        first = trim(cell[2])
        if (first !~ /^`src\/[A-Za-z0-9_]+\/`$/) continue
        name = substr(first, 6, length(first) - 7)
        where = table ":" lineno
        if (n != 5) { fail(where ": the row of " name "/ should have three cells"); continue }
        if (name in row) { fail(where ": " name "/ has a second row"); continue }
        row[name] = where
        folders[++nfolders] = name
        rank[name] = nfolders
        uses[name] = trim(cell[4])
    }
    close(table)
    if (nfolders == 0) { fail(table ": no folder table (rows of `src/NAME/`)"); exit }

    # The "may use" column: `name/` entries, or "nothing".
    for (i = 1; i <= nfolders; i++) {
        name = folders[i]; rest = uses[name]; count = 0
        while (match(rest, /`[A-Za-z0-9_]+\/`/)) {
            used = substr(rest, RSTART + 1, RLENGTH - 3)
            rest = substr(rest, RSTART + RLENGTH)
            count++
            if (!(used in row)) fail(row[name] ": " name "/ may use " used "/, which has no row")
            else if (rank[used] >= rank[name]) fail(row[name] ": " name "/ may use " used "/, which is not above it")
            else { allowed[name, used] = 1; mayUse[name, ++mayUsen[name]] = used }
        }
        if (count == 0 && uses[name] != "nothing")
            fail(row[name] ": the may-use column of " name "/ names no `folder/` (or write nothing)")
    }
}

# First the folders of src/, then "--", then the source files.
!listed && $0 == "--" { listed = 1; for (f in row) if (!(f in onDisk)) fail(row[f] ": src/" f "/ is in the table but not in src/"); next }
!listed {
    f = substr($0, 5, length($0) - 5)
    onDisk[f] = 1
    if (!(f in row)) fail("src/" f "/: no row in the folder table of " table)
    next
}
{
    file = $0
    dir = file; sub(/\/[^\/]*$/, "", dir)
    folder = substr(dir, 5); sub(/\/.*/, "", folder)
    files++
    while ((getline line < file) > 0) {
        if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
        inc = line; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
        what = file ": #include \"" inc "\""
        if (inc !~ /\//) {
            if ((getline probe < (dir "/" inc)) < 0) fail(what " (neither folder/file nor a file beside it)")
            close(dir "/" inc)
            continue
        }
        target = inc; sub(/\/.*/, "", target)
        if (!(target in row)) { fail(what " (" target " is not a folder of the table)"); continue }
        if (!(folder in row) || target == folder) continue
        addEdge("includes", folder, target)
        if (!((folder, target) in allowed)) fail(what " (folder " folder " may not use " target ")")
    }
    close(file)
}

END {
    if (nfolders == 0) exit 1
    # A "may use" entry that no file of its folder needs is a layer the table claims but the
    # code does not have.
    for (i = 1; i <= nfolders; i++) {
        name = folders[i]
        for (j = 1; j <= mayUsen[name]; j++) {
            used = mayUse[name, j]
            if (!(("includes" SUBSEP name SUBSEP used) in seenEdge))
                fail(row[name] ": " name "/ may use " used "/, which no file of " name "/ includes")
        }
    }
    c = findCycles("includes")
    if (c != "") fail("src/: folders that include each other:" c)
    if (failures) { printf "check_includes: %d problem(s)\n", failures > "/dev/stderr"; exit 1 }
    printf "check_includes: %d files in %d folders keep to the folder table of %s\n", files, nfolders, table
}
'
