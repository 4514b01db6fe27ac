#!/usr/bin/env bash
# Refreshes the screenshots the AppStream metadata names (data/screenshots/) from the pictures
# the window tests write into BUILD/shots/; run the ui tests first. The files are published
# under the project's home page (ZUMVO_HOMEPAGE/screenshots/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for pair in room_picture:main_room_picture_designed room_voting:main_room_voting_designed \
            lobby:main_lobby_designed; do
  shot="$build/shots/${pair#*:}.png"
  [ -f "$shot" ] || { echo "screenshots: $shot is missing; run the ui tests first" >&2; exit 1; }
  cp "$shot" "data/screenshots/${pair%%:*}.png"
  echo "screenshots: data/screenshots/${pair%%:*}.png from $shot"
done
