#!/usr/bin/env bash
# The script behind `make run`, with a stand-in for the desktop client that writes down its
# arguments and asks the service at each address while it runs: the addresses point at the
# service, on the default ports when they are free and on others when they are taken.
set -euo pipefail
source_dir=${1:?usage: test_run.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: test_run.sh SOURCE_DIR BUILD_DIR}
work=$(mktemp -d -t zumvo-run.XXXXXX)
blocker_pid=
cleanup() {
  if [ -n "$blocker_pid" ]; then kill "$blocker_pid" 2>/dev/null || true; wait "$blocker_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The stand-in: its arguments one a line, then the first line of the answer to a GET of each
# address and the body of the server list.
cat >"$work/client" <<'STANDIN'
#!/usr/bin/env bash
get() {  # get URL [body]: an HTTP/1.0 GET over bash's /dev/tcp, 127.0.0.1 only
  local rest=${1#http://127.0.0.1:}
  local port=${rest%%/*} path=/${rest#*/}
  [ "$rest" = "$port" ] && path=/
  exec 3<>"/dev/tcp/127.0.0.1/$port" || { echo "no answer"; return; }
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$path" >&3
  if [ "${2:-}" = body ]; then sed '1,/^\r*$/d' <&3; else head -n 1 <&3 | tr -d '\r'; fi
  exec 3>&-
}
{
  printf 'arg %s\n' "$@"
  while [ $# -ge 2 ]; do
    echo "status $1 $2 $(get "$2")"
    if [ "$1" = --server-list ]; then
      game=$(get "$2" body | head -n 1 | tr -d '\r')
      echo "list $game"
      (exec 3<>"/dev/tcp/127.0.0.1/${game##*:}") 2>/dev/null && echo "game open"
    fi
    shift 2
  done
} >"$ZUMVO_RUN_TEST_OUT"
STANDIN
chmod +x "$work/client"

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# run NAME: the script with the stand-in; leaves its output in $work/NAME.*
run() {
  DISPLAY=:zumvo-test ZUMVO_RUN_CLIENT="$work/client" ZUMVO_RUN_TEST_OUT="$work/$1.client" \
    XDG_DATA_HOME="$work/data" TMPDIR="$work" timeout 120 bash "$source_dir/scripts/run.sh" "$build" >"$work/$1.out" 2>&1 \
    || fail "run.sh ended with an error: $(cat "$work/$1.out")"
  [ -s "$work/$1.client" ] || fail "the client was not started: $(cat "$work/$1.out")"
}

# check NAME: the three addresses name the service's web port, which answered each of them
# while the client ran, and its server list names a game port that took a connection. Prints
# the web port.
check() {
  local client="$work/$1.client" out="$work/$1.out"
  local list host site
  list=$(sed -n 's/^status --server-list //p' "$client")
  host=$(sed -n 's/^status --web-host //p' "$client")
  site=$(sed -n 's/^status --web-site //p' "$client")
  [[ $list =~ ^http://127\.0\.0\.1:([0-9]+)/hostsa\.txt\ HTTP/1\.[01]\ 200 ]] || fail "server list: $list"
  local port=${BASH_REMATCH[1]}
  [[ $host =~ ^http://127\.0\.0\.1:$port\ HTTP/1\.[01]\ 200 ]] || fail "web host: $host (port $port)"
  [[ $site =~ ^http://127\.0\.0\.1:$port/\ HTTP/1\.[01]\ 200 ]] || fail "web site: $site (port $port)"
  grep -q '^list 127\.0\.0\.1:[0-9]*$' "$client" || fail "the server list names no game server: $(cat "$client")"
  grep -qx 'game open' "$client" || fail "the game port took no connection: $(cat "$client")"
  grep -qx "Game service with four bots: web site http://127.0.0.1:$port/ (log: .*)" "$out" \
    || fail "no line with the web site's address: $(cat "$out")"
  grep -q '^To stop: ' "$out" || fail "no line saying how to stop: $(cat "$out")"
  echo "$port"
}

# Free default ports (unless something else of the machine has them): the defaults line up.
if ! listening 7080 && ! listening 7081; then
  run free
  port=$(check free)
  [ "$port" = 7081 ] || fail "with 7080 and 7081 free the service took $port: $(cat "$work/free.out")"
  grep -q 'taken' "$work/free.out" && fail "free ports were called taken: $(cat "$work/free.out")"
  listening 7081 && fail "the service still runs after the client ended"
fi

# Taken default ports: another service holds both, or only the web one, on 127.0.0.1.
stop_blocker() {
  if [ -n "$blocker_pid" ]; then kill "$blocker_pid" 2>/dev/null || true; wait "$blocker_pid" 2>/dev/null || true; fi
  blocker_pid=
}
for held in "7080 7081" "0 7081"; do
  name=taken-${held// /-}
  if ! listening 7080 && ! listening 7081; then
    rm -f "$work/blocker.out"
    "$build/server/zumvo-server" --bind 127.0.0.1 --game-port "${held% *}" --web-port "${held#* }" \
      --data "$work/blocker" --quiet >"$work/blocker.out" 2>&1 &
    blocker_pid=$!
    for _ in $(seq 1 100); do grep -q 'web 127' "$work/blocker.out" 2>/dev/null && break; sleep 0.1; done
  fi
  listening 7081 || fail "could not take port 7081 for the test: $(cat "$work/blocker.out" 2>/dev/null)"
  run "$name"
  port=$(check "$name")
  [ "$port" != 7081 ] || fail "the web port 7081 was taken ($held), yet the client was pointed at it"
  grep -q '^The default ports 7080 and 7081 are taken' "$work/$name.out" || fail "no word of the taken ports: $(cat "$work/$name.out")"
  stop_blocker
done
# A service that can not start for another reason is said to have failed, not to have found
# its ports taken, and no client is started.
mkdir -p "$work/broken"
echo "not a folder" >"$work/broken/zumvo-server"
if DISPLAY=:zumvo-test ZUMVO_RUN_CLIENT="$work/client" ZUMVO_RUN_TEST_OUT="$work/broken.client" \
     XDG_DATA_HOME="$work/broken" TMPDIR="$work" timeout 120 bash "$source_dir/scripts/run.sh" "$build" \
     >"$work/broken.out" 2>&1; then
  fail "run.sh succeeded without a service: $(cat "$work/broken.out")"
fi
grep -q '^The game service did not start; see ' "$work/broken.out" || fail "no word of the failed start: $(cat "$work/broken.out")"
grep -q 'taken' "$work/broken.out" && fail "a failed start was called taken ports: $(cat "$work/broken.out")"
[ ! -e "$work/broken.client" ] || fail "the client was started without a service"
echo "make run points the client at the service it started"
