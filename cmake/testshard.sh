#!/usr/bin/env bash
# Runs one shard of a Qt Test program: every n-th of its test cases (a function, or one data row
# of it), starting with the k-th (1-based), so that a long program runs as n CTest tests side by
# side.
#
#   testshard.sh K N [EMULATOR] PROGRAM
set -euo pipefail
shard="$1" shards="$2"
shift 2
program=("$@")
# -datatags prints "Class function [tag]" per case (a Windows program ends its lines with CR LF);
# the program takes "function:tag".
mapfile -t cases < <("${program[@]}" -datatags 2>/dev/null | tr -d '\r' | awk -v k="$shard" -v n="$shards" '
    (NR - 1) % n == k - 1 {
        tag = $0
        if (sub(/^[^ ]+ [^ ]+ /, "", tag)) print $2 ":" tag; else print $2
    }')
[ ${#cases[@]} -gt 0 ] || exit 0
exec "${program[@]}" "${cases[@]}"
