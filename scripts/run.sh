#!/usr/bin/env bash
# Starts what the project has for a user to run.
set -euo pipefail
build=${1:-build}
if [ -x "$build/src/app/zumvo" ]; then
  exec "$build/src/app/zumvo"
fi
cat <<MSG
Zumvo: the desktop client is not built yet, and nothing else a player can run exists so far.
What is here: the platform, protocol and transport layers with their tests.
  make test    runs every test
  make bench   runs the benchmarks (command framing against memcpy)
MSG
