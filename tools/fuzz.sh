#!/usr/bin/env bash
# Runs every fuzz target under libFuzzer for SECONDS each (default 600), all
# at once, one core each, on a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer whose libraries are instrumented for coverage
# (build/fuzz). The corpora grow in build/fuzz/corpora/NAME, seeded from
# tests/fuzz/corpus/NAME, and are kept between runs; crash, leak and time-out
# inputs land in build/fuzz/artifacts/NAME/. Prints exec/s, coverage and
# crashes per target, then the lines each corpus covers in the sources its
# target is there for (a coverage build in build/fuzz-cov replays the
# corpora); exits 1 when any target found one.
#   tools/fuzz.sh          # ten minutes each: the bar before a release
#   tools/fuzz.sh 60
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || (( seconds < 1 )); then
    echo "usage: $0 [SECONDS]   (default 600)" >&2
    exit 2
fi

targets=(host_envelope particle_definition picture promotion_texts ui_document
         settings_rows mp3_duration caption_file replay_script promotion_answers)
build=build/fuzz
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DMZ_FUZZ=ON -DMZ_SANITIZE=ON > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

pids=()
for t in "${targets[@]}"; do
    corpus="$build/corpora/$t"
    artifacts="$build/artifacts/$t"
    mkdir -p "$corpus" "$artifacts"
    # -fork=1 keeps going after a crash, so one finding does not end the run.
    "$build/tests/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -fork=1 -ignore_crashes=1 \
        -ignore_ooms=1 -ignore_timeouts=1 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" \
        "$corpus" "tests/fuzz/corpus/$t" > "$build/$t.log" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
printf '%-22s %10s %8s %8s %8s\n' target exec/s cov ft crashes
for t in "${targets[@]}"; do
    log="$build/$t.log"
    # The last status line carries the coverage; fork mode reports exec/s there too.
    status=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<< "$status")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<< "$status")
    execs=$(sed -nE 's/.* exec\/s:? ([0-9]+).*/\1/p' <<< "$status")
    crashes=$(find "$build/artifacts/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    (( crashes > 0 )) && found=1
    printf '%-22s %10s %8s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
done
echo "logs: $build/NAME.log; corpora: $build/corpora/; findings: $build/artifacts/"

# Where each target is meant to reach: the lines its corpus covers there.
declare -A sources=(
    [host_envelope]="bridge/NDKHelper.cpp"
    [particle_definition]="engine/nodes/particle_plist.cpp"
    [picture]="engine/sdl/sdl_image_decoder.cpp"
    [promotion_texts]="ads/Promotion.cpp"
    [ui_document]="engine/formats/ui_document.cpp engine/sdl/sdl_renderer.cpp"
    [settings_rows]="engine/services/settings_sqlite.cpp"
    [mp3_duration]="engine/services/audio.cpp"
    [caption_file]="platform/caption_overlay.cpp engine/sdl/sdl_text.cpp"
    [replay_script]="platform/replay_script.cpp"
    [promotion_answers]="ads/Promotion.cpp"
)
cov=build/fuzz-cov
flags="-fprofile-instr-generate -fcoverage-mapping"
mkdir -p "$cov"
cmake -S . -B "$cov" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
    > "$cov/configure.log" 2>&1 || { cat "$cov/configure.log"; exit 1; }
cmake --build "$cov" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" > "$cov/build.log" 2>&1 || { tail -20 "$cov/build.log"; exit 1; }
printf '\n%-22s %-40s %14s\n' target source "lines covered"
for t in "${targets[@]}"; do
    rm -f "$cov/$t"-*.profraw
    # The stand-alone driver, no mutations: just the corpus as grown.
    for dir in "$build/corpora/$t" "tests/fuzz/corpus/$t"; do
        LLVM_PROFILE_FILE="$cov/$t-%p.profraw" "$cov/tests/fuzz_$t" "$dir" 0 > /dev/null 2>&1 || true
    done
    llvm-profdata merge -sparse "$cov/$t"-*.profraw -o "$cov/$t.profdata"
    for src in ${sources[$t]}; do
        [[ -f "$src" ]] || continue
        # The TOTAL line of a one-file report: regions, functions, lines.
        line=$(llvm-cov report "$cov/tests/fuzz_$t" -instr-profile="$cov/$t.profdata" "$PWD/$src" | tail -1)
        read -r -a f <<< "$line"
        printf '%-22s %-40s %14s\n' "$t" "$src" "$(( ${f[7]} - ${f[8]} ))/${f[7]} ${f[9]}"
    done
    # The PNG decoder by name: a target that never reaches it shows 0 lines.
    if [[ $t == picture ]]; then
        llvm-cov report -show-functions "$cov/tests/fuzz_$t" -instr-profile="$cov/$t.profdata" \
            "$PWD/engine/sdl/sdl_image_decoder.cpp" | grep 'decodePngRows' | head -1 |
            awk '{ printf "%-22s %-40s %14s\n", "picture", "  decodePngRows", ($(NF-5) - $(NF-4)) "/" $(NF-5) }'
    fi
done
exit "$found"
