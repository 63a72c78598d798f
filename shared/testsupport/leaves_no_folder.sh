#!/usr/bin/env bash
# Runs a test program with a temporary folder of its own and fails when the
# program leaves anything there (Qt's runtime folder aside): every data
# folder a test makes must be gone once the process has ended.
#   leaves_no_folder.sh <program> [arguments]
set -euo pipefail
tmp="$(mktemp -d)"
out="$(mktemp)"
trap 'rm -rf "$tmp" "$out"' EXIT
TMPDIR="$tmp" "$@" >"$out" 2>&1 || { cat "$out"; exit 1; }
left="$(ls -A "$tmp" | grep -v '^runtime-' || true)"
[ -z "$left" ] || { echo "left behind in the temporary folder: $left" >&2; exit 1; }
