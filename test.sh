#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh -DVANDREL_WERROR=ON -DVANDREL_BUILD_TESTS=ON -DVANDREL_BUILD_BENCH=ON
cd build
ctest --output-on-failure -j2
