#!/usr/bin/env bash
# Installs what is missing, builds the suite, lays out a base folder (default
# ./demo) and starts the main program there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-$top/demo}
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh

mkdir -p "$base/bin"
cp -a build-release/bin/. "$base/bin/"
"$base/bin/qvsetup" "$base"
"$base/bin/qvmaketables" "$base/db"
"$base/bin/qvdemo" "$base"
exec "$base/bin/QV6"
