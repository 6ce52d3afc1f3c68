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
if [ -x "$base/bin/QV6" ]; then
  exec "$base/bin/QV6"
fi
echo "Base folder laid out at $base; the main program is not built yet."
