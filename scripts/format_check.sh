#!/usr/bin/env bash
# Checks that every C++ file git tracks follows .clang-format
# (clang-format --dry-run -Werror); with --fix, reformats them in place.
# Needs clang-format-14 (Debian's clang-format package).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "format_check: clang-format is missing (apt-get install clang-format)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i --style=file "${files[@]}"
  echo "format_check: reformatted ${#files[@]} files"
else
  "$tool" --dry-run -Werror --style=file "${files[@]}"
  echo "format_check: ${#files[@]} files follow .clang-format"
fi
