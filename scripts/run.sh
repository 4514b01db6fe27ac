#!/usr/bin/env bash
# What `make run` starts: the local game service with four bots on free loopback ports, and
# the desktop client pointed at its server list; the service stops when the client ends.
# Without a display (no DISPLAY and no WAYLAND_DISPLAY) the terminal client plays instead.
set -euo pipefail
build=${1:-build}
server="$build/server/zumvo-server"
client="$build/src/app/zumvo"
cli="$build/src/cli/zumvo-cli"
data="${XDG_DATA_HOME:-$HOME/.local/share}/zumvo-server"
log="$(mktemp -t zumvo-server.XXXXXX.log)"

"$server" --bind 127.0.0.1 --game-port 0 --web-port 0 --data "$data" --bots 4 >"$log.out" 2>"$log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -f "$log.out"' EXIT

for _ in $(seq 1 100); do
  ports=$(grep -ho 'web 127\.0\.0\.1:[0-9]*' "$log.out" "$log" 2>/dev/null | head -n 1 || true)
  [ -n "$ports" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "The game service did not start; see $log" >&2; exit 1; }
  sleep 0.1
done
[ -n "${ports:-}" ] || { echo "The game service did not say its ports; see $log" >&2; exit 1; }
list="http://127.0.0.1:${ports##*:}/hostsa.txt"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the terminal client (zumvo-cli) as a guest instead (:help, :quit; service log $log)."
  "$cli" --guest --user "${USER:-player}" --server-list "$list"
else
  echo "Starting Zumvo against the local game service with four bots (service log: $log)."
  "$client" --server-list "$list"
fi
