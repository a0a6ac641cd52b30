#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 36, so that the five of them take three minutes) from a
# fresh seed corpus. Exits non-zero when any target finds a crash; its
# input is kept in build-fuzz/fuzz-run.
set -euo pipefail

seconds=${1:-36}
repo=$(cd "$(dirname "$0")/../.." && pwd)
build="$repo/build-fuzz"
targets=(decipher archive properties savedgame settings)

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
    echo "== fuzz_$target for ${seconds}s"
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
    esac
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -close_fd_mask=3 "${options[@]}" \
        -artifact_prefix="$work/$target-" "$work/corpus/$target" "$work/seeds/$target"; then
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing found crashes in: ${failed[*]} (inputs in $work)" >&2
    exit 1
fi
echo "no crashes"
