#!/usr/bin/env bash
# The code checks CI runs beside the tests: the house format, and clang-tidy's checks for real
# faults and needless copies (.clang-tidy) over the sources. Needs a configured build folder
# with compile_commands.json (tools/run-tests.sh makes one). Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "Format: the files above differ from the house format (clang-format -i FILE mends them)." >&2
  exit 1
fi

# The folders stand in floors; an include never reaches a folder on a higher floor, nor one
# beside it on the same floor.
declare -A floor=([platform]=1 [shared]=2 [racelog]=3 [server]=3 [graphs]=4 [reports]=4 [live]=5 [app]=6)
upward=0
while IFS=: read -r file line include; do
  from=${file#src/}; from=${from%%/*}
  to=${include#*\"}; to=${to%%/*}
  [ -n "${floor[$to]:-}" ] && [ "$to" != "$from" ] || continue
  if [ "${floor[$to]}" -ge "${floor[$from]}" ]; then
    echo "$file:$line: $from includes $to, which does not stand below it" >&2
    upward=1
  fi
done < <(git grep -n '^#include "[a-z]*/' -- 'src/*.cpp' 'src/*.h')
[ "$upward" -eq 0 ] || exit 1

if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
  exit 1
fi
# Only our own sources: the build folder's generated files are not ours to mend.
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet "^$PWD/src/" >"$build/clang-tidy.log" 2>&1; then
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2 || tail -n 40 "$build/clang-tidy.log" >&2
  echo "clang-tidy: the findings above fail the check." >&2
  exit 1
fi
echo "Format and clang-tidy: no findings."
