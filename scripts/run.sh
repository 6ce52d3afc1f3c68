#!/usr/bin/env bash
# Installs what is missing, builds the suite, lays out a base folder (default
# ./demo) and starts the main program there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-$top/demo}
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh

bash scripts/lay-out-base.sh build-release/bin "$base"
exec "$base/bin/QV6"
