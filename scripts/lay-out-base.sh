#!/usr/bin/env bash
# Lays out a base folder from a build's programs, as the run command does:
# the programs in its bin (hard links where the file system allows, else
# copies), the installation's folders and settings (qvsetup), the empty
# tables (qvmaketables) and the demo data (qvdemo).
# Usage: scripts/lay-out-base.sh BUILD_BIN BASE [FILE...]
#   FILE...: only these files of BUILD_BIN go into BASE/bin (default: all).
set -euo pipefail
bin=$1
base=$2
shift 2
mkdir -p "$base/bin"
if [ $# -eq 0 ]; then
  cp -a "$bin/." "$base/bin/"
else
  for f in "$@"; do
    cp -al "$bin/$f" "$base/bin/" 2>/dev/null || cp -a "$bin/$f" "$base/bin/"
  done
fi
"$base/bin/qvsetup" "$base"
"$base/bin/qvmaketables" "$base/db"
"$base/bin/qvdemo" "$base"
