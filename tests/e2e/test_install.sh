#!/usr/bin/env bash
# Installs the build into a temporary prefix, then runs the installed service and terminal
# client from another folder: the files land where they belong and the programs find them.
set -euo pipefail
build=${1:?usage: test_install.sh BUILD_DIR [SOURCE_DIR]}
source_dir=${2:-$(dirname "$0")/../..}
prefix=$(mktemp -d -t zumvo-install.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/zumvo bin/zumvo-cli bin/zumvo-server bin/zumvo-pack \
         share/zumvo/sfx.dat share/zumvo/music/zumvo.dat \
         share/zumvo/skins/Classic.dat share/zumvo/skins/Classic.ini \
         share/zumvo/skins/Dusk.dat share/zumvo/skins/Dusk.ini \
         share/applications/org.zumvo.Zumvo.desktop share/metainfo/org.zumvo.Zumvo.metainfo.xml \
         share/icons/hicolor/48x48/apps/zumvo.png share/icons/hicolor/256x256/apps/zumvo.png \
         share/man/man1/zumvo.1.gz share/man/man1/zumvo-cli.1.gz share/man/man1/zumvo-server.1.gz \
         share/man/man1/zumvo-pack.1.gz share/doc/zumvo/copyright; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
entry="$prefix/share/applications/org.zumvo.Zumvo.desktop"
metainfo="$prefix/share/metainfo/org.zumvo.Zumvo.metainfo.xml"
grep -q '^Exec=zumvo$' "$entry" || fail "the desktop entry has no Exec line"
# What software centres and desktops check before they list the program.
out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q '<launchable type="desktop-id">org.zumvo.Zumvo.desktop</launchable>' "$metainfo" \
  || fail "the metadata does not launch the installed desktop entry"
grep -q '<release version="1.5"' "$metainfo" || fail "the metadata names no release 1.5"
# Each screenshot it names is one of ours.
shots=$(grep -o '/screenshots/[a-z_]*\.png' "$metainfo")
[ -n "$shots" ] || fail "the metadata names no screenshots"
for shot in $shots; do
  [ -f "$source_dir/data$shot" ] || fail "the metadata names $shot, which data/screenshots does not hold"
done

# Everything from a folder that holds none of the build.
cd /
export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/home/config" XDG_DATA_HOME="$prefix/home/data"
mkdir -p "$HOME"
"$prefix/bin/zumvo-pack" list --skin-key "$prefix/share/zumvo/skins/Classic.dat" | grep -q '^timer.bmp$' \
  || fail "the installed Classic skin does not list timer.bmp"

"$prefix/bin/zumvo-server" --bind 127.0.0.1 --game-port 0 --web-port 0 --data "$prefix/server" \
  --bots 1 --quiet >"$prefix/ports" 2>"$prefix/server.log" &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q 'web 127\.0\.0\.1:' "$prefix/ports" 2>/dev/null && break
  sleep 0.1
done
web=$(grep -o 'web 127\.0\.0\.1:[0-9]*' "$prefix/ports" | cut -d: -f2)
[ -n "$web" ] || fail "the installed service did not say its ports: $(cat "$prefix/server.log")"

out=$(printf ':quit\n' | timeout 30 "$prefix/bin/zumvo-cli" --guest --plain --user installed \
        --server-list "http://127.0.0.1:$web/hostsa.txt" 2>&1) || fail "the installed client failed: $out"
grep -q '^LOGON ' <<<"$out" || fail "the installed client did not log on: $out"
echo "installed programs run from / and find their files"
