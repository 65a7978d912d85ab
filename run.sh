#!/usr/bin/env bash
# Installs what is missing, builds, prepares ./run with the sample catalogues
# and starts Vandrel there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh -DVANDREL_BUILD_TESTS=OFF -DVANDREL_BUILD_BENCH=OFF
scripts/prepare-workdir.sh "$PWD/run"
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Vandrel under xvfb-run (invisible)."
  exec xvfb-run -a ../build/bin/vandrel
fi
exec ../build/bin/vandrel
