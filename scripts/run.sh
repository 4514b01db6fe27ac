#!/usr/bin/env bash
# Starts what the project has for a player: the desktop client once it exists; until then
# the local game service with bots and the terminal client logged on to it as a guest.
set -euo pipefail
build=${1:-build}
if [ -x "$build/src/app/zumvo" ]; then
  exec "$build/src/app/zumvo"
fi

server="$build/server/zumvo-server"
cli="$build/src/cli/zumvo-cli"
data="${XDG_DATA_HOME:-$HOME/.local/share}/zumvo-server"
log="$(mktemp -t zumvo-server.XXXXXX.log)"

echo "The desktop client is not built yet: starting the local game service with bots and"
echo "the terminal client (zumvo-cli) as a guest. Type :help for its commands, :quit to leave."
echo "Service log: $log"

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
web_port=${ports##*:}

"$cli" --guest --user "${USER:-player}" --server-list "http://127.0.0.1:$web_port/hostsa.txt"
