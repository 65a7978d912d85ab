#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test,
# then runs them all again under the sanitizers, then runs the fuzz targets
# over their corpus.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh -DVANDREL_WERROR=ON -DVANDREL_BUILD_TESTS=ON -DVANDREL_BUILD_BENCH=ON
(cd build && ctest --output-on-failure -j2)

# The same suite again under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, in a build of its own.
cmake -S . -B build-sanitizers -DCMAKE_BUILD_TYPE=Debug -DVANDREL_WERROR=ON \
  -DVANDREL_BUILD_TESTS=ON -DVANDREL_BUILD_BENCH=OFF -DVANDREL_PACKAGING=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-sanitizers -j"$(nproc)"
(cd build-sanitizers &&
  LSAN_OPTIONS=suppressions="$PWD/../tests/sanitizers/leaks.supp" UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j2)

# The libFuzzer targets, built by clang, each run once over its checked-in corpus.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVANDREL_WERROR=ON \
  -DVANDREL_BUILD_TESTS=ON -DVANDREL_TEST_DIRS= -DVANDREL_BUILD_BENCH=OFF -DVANDREL_BUILD_FUZZ=ON \
  -DVANDREL_PACKAGING=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_csv_reader fuzz_csv_encoding fuzz_gbk
(cd build-fuzz && ctest --output-on-failure -j2)
