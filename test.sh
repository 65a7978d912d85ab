#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test,
# then runs them all again under the sanitizers, then runs the fuzz targets
# over their corpus. When a stage fails, the last line says which.
set -euo pipefail
cd "$(dirname "$0")"

stage="?"
trap 'status=$?; [ $status -eq 0 ] || echo "test.sh: FAILED at stage: $stage (exit $status)" >&2' EXIT

stage="installing the packages (scripts/install-deps.sh)"
scripts/install-deps.sh

stage="building (build/)"
scripts/build.sh -DVANDREL_WERROR=ON -DVANDREL_BUILD_TESTS=ON -DVANDREL_BUILD_BENCH=ON

stage="running the tests (build/)"
(cd build && ctest --output-on-failure -j2)
# How many crash states each write path was checked in.
grep -ho 'crash states: .*' build/Testing/Temporary/LastTest.log

# The same suite again under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, in a build of its own.
stage="building under the sanitizers (build-sanitizers/)"
cmake -S . -B build-sanitizers -DCMAKE_BUILD_TYPE=Debug -DVANDREL_WERROR=ON \
  -DVANDREL_BUILD_TESTS=ON -DVANDREL_BUILD_BENCH=OFF -DVANDREL_PACKAGING=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-sanitizers -j"$(nproc)"
stage="running the tests under the sanitizers (build-sanitizers/)"
(cd build-sanitizers &&
  LSAN_OPTIONS=suppressions="$PWD/../tests/sanitizers/leaks.supp" UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j2)

# The libFuzzer targets, built by clang, each run once over its checked-in corpus.
stage="building the fuzz targets (build-fuzz/)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVANDREL_WERROR=ON \
  -DVANDREL_BUILD_TESTS=ON -DVANDREL_TEST_DIRS= -DVANDREL_BUILD_BENCH=OFF -DVANDREL_BUILD_FUZZ=ON \
  -DVANDREL_PACKAGING=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_csv_reader fuzz_csv_encoding fuzz_gbk
stage="running the fuzz targets (build-fuzz/)"
(cd build-fuzz && ctest --output-on-failure -j2)
stage="done"
echo "test.sh: every stage passed"
