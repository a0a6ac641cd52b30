#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each from a fresh seed corpus
# and the inputs that once found faults (tools/fuzz/regressions/<target>),
# for the given number of seconds (default 36), the small readers of
# short texts (font, version, command line) for half of it: four and a half
# minutes in all. Exits non-zero when any target finds a crash; its input
# is kept in build-fuzz/fuzz-run.
set -euo pipefail

seconds=${1:-36}
repo=$(cd "$(dirname "$0")/../.." && pwd)
build="$repo/build-fuzz"
targets=(decipher archive properties savedgame settings picture font version commandline)

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" \
    -DRD_FUZZ=ON -DRD_TESTS=OFF -DRD_BENCH=OFF -DRD_DATA=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_seeds "${targets[@]/#/fuzz_}"

work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work"
"$build/fuzz/fuzz_seeds" "$work/seeds"

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=()
for target in "${targets[@]}"; do
    mkdir -p "$work/corpus/$target"
    time=$seconds
    options=()
    if [ -f "$repo/tools/fuzz/$target.dict" ]; then
        options+=(-dict="$repo/tools/fuzz/$target.dict")
    fi
    case $target in
    savedgame | settings)
        # An input of the game makes and frees many objects; leaks are
        # looked for once, when the run ends, not after every input.
        options+=(-detect_leaks=0)
        ;;
    font | version | commandline)
        time=$(((seconds + 1) / 2))
        ;;
    esac
    inputs=("$work/corpus/$target" "$work/seeds/$target")
    if [ -d "$repo/tools/fuzz/regressions/$target" ]; then
        inputs+=("$repo/tools/fuzz/regressions/$target")
    fi
    echo "== fuzz_$target for ${time}s"
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$time" -close_fd_mask=3 "${options[@]}" \
        -artifact_prefix="$work/$target-" "${inputs[@]}"; then
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing found crashes in: ${failed[*]} (inputs in $work)" >&2
    exit 1
fi
echo "no crashes"
