#!/usr/bin/env bash
# What `make run` starts: the local game service with four bots and the desktop client pointed
# at it; the service stops when the client ends. The service takes the default ports (game
# 7080, web 7081) when they are free, so that a client started later without options finds it
# too, else free ones; either way the client is given all three addresses for this run.
# Without a display (no DISPLAY and no WAYLAND_DISPLAY) the terminal client plays instead.
# ZUMVO_RUN_CLIENT names another program to start in place of the desktop client (tests).
set -euo pipefail
build=${1:-build}
server="$build/server/zumvo-server"
client="${ZUMVO_RUN_CLIENT:-$build/src/app/zumvo}"
cli="$build/src/cli/zumvo-cli"
data="${XDG_DATA_HOME:-$HOME/.local/share}/zumvo-server"
log="$(mktemp -t zumvo-server.XXXXXX.log)"
server_pid=
stop_server() {
  [ -n "$server_pid" ] || return 0
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}
trap 'stop_server; rm -f "$log.out"' EXIT

# Starts the service on the given ports; succeeds once it has said the ports it bound.
start_server() {
  : >"$log.out"
  "$server" --bind 127.0.0.1 --game-port "$1" --web-port "$2" --data "$data" --bots 4 >"$log.out" 2>>"$log" &
  server_pid=$!
  for _ in $(seq 1 200); do
    line=$(grep -o 'game 127\.0\.0\.1:[0-9]* web 127\.0\.0\.1:[0-9]*' "$log.out" 2>/dev/null | head -n 1 || true)
    [ -n "$line" ] && return 0
    if ! kill -0 "$server_pid" 2>/dev/null; then
      wait "$server_pid" 2>/dev/null || true
      server_pid=
      return 1
    fi
    sleep 0.1
  done
  stop_server
  return 1
}

if ! start_server 7080 7081; then
  # Any other failure would only repeat on other ports.
  grep -q 'cannot listen on\|cannot bind' "$log" || { echo "The game service did not start; see $log" >&2; exit 1; }
  echo "The default ports 7080 and 7081 are taken: the service uses free ones for this run."
  start_server 0 0 || { echo "The game service did not start; see $log" >&2; exit 1; }
fi
web_port=${line##*:}
site="http://127.0.0.1:$web_port/"
addresses=(--server-list "http://127.0.0.1:$web_port/hostsa.txt"
           --web-host "http://127.0.0.1:$web_port" --web-site "$site")

echo "Game service with four bots: web site $site (log: $log)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the terminal client (zumvo-cli) plays as a guest. To stop: type :quit (the service stops with it)."
  "$cli" --guest --user "${USER:-player}" --server-list "${addresses[1]}"
else
  echo "To stop: close the Zumvo window or press Alt+X there, or Ctrl+C here (the service stops with it)."
  "$client" "${addresses[@]}"
fi
