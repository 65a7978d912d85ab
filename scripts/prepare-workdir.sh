#!/usr/bin/env bash
# Builds the sample catalogues from data/*.csv into a working directory.
# Usage: prepare-workdir.sh DIR [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
build="${2:-$root/build}"
mkdir -p "$dir"
for alias in data swsj slys xksj; do
  (cd "$dir" && "$build/bin/vandrel-db" import "$alias" "$root/data/$alias.csv" --replace)
done
cp "$root/data/slxt.ini" "$dir/"
