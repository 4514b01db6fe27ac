#!/usr/bin/env bash
# What `make package` runs after the build: CPack makes the Debian package in BUILD/package/,
# then its contents and control fields are checked with dpkg-deb and it goes through lintian.
set -euo pipefail
build=${1:-build}
out="$build/package"
rm -f "$out"/zumvo_*.deb
echo "package: making the Debian package (installing into a staging folder, stripping, compressing)"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || { cat "$out.log" >&2; exit 1; }
deb=$(ls "$out"/zumvo_*.deb)
echo "package: $deb"
fail() { echo "FAIL: $deb: $*" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zumvo ] || fail "Package is $(field Package)"
[[ $(field Version) == 1.5-* ]] || fail "Version is $(field Version)"
[ "$(field Section)" = net ] || fail "Section is $(field Section)"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer is $(field Maintainer)"
depends=$(field Depends)
# Computed by dpkg-shlibdeps from what the programs link, and from the shlibs files for what
# they open when first needed.
for lib in libc6 libqt6widgets6 libqt6core6 libsqlite3-0 libchafa0 libcurl4 libsodium23; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
[[ $(field Recommends) == *libsdl2-2.0-0* ]] || fail "Recommends lacks SDL2: $(field Recommends)"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/zumvo /usr/bin/zumvo-cli /usr/bin/zumvo-server /usr/bin/zumvo-pack \
         /usr/share/zumvo/sfx.dat /usr/share/zumvo/music/zumvo.dat \
         /usr/share/zumvo/skins/Classic.dat /usr/share/zumvo/skins/Dusk.ini \
         /usr/share/applications/org.zumvo.Zumvo.desktop /usr/share/metainfo/org.zumvo.Zumvo.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/zumvo.png /usr/share/icons/hicolor/256x256/apps/zumvo.png \
         /usr/share/man/man1/zumvo.1.gz /usr/share/man/man1/zumvo-cli.1.gz \
         /usr/share/man/man1/zumvo-server.1.gz /usr/share/man/man1/zumvo-pack.1.gz \
         /usr/share/doc/zumvo/copyright /usr/share/doc/zumvo/changelog.Debian.gz; do
  grep -qx "$f" <<<"$contents" || fail "does not hold $f"
done
! grep -q '^/usr/local\|^/home\|^/tmp' <<<"$contents" || fail "holds files outside /usr: $(grep '^/usr/local\|^/home\|^/tmp' <<<"$contents")"
dpkg-deb --info "$deb" | grep -q ' md5sums' || fail "has no md5sums"

# The unpacked programs run and find their data under usr/share/zumvo.
unpacked=$(mktemp -d -t zumvo-deb.XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
"$unpacked/usr/bin/zumvo-pack" list --skin-key "$unpacked/usr/share/zumvo/skins/Classic.dat" | grep -q '^timer.bmp$' \
  || fail "the packed pack tool does not list the packed Classic skin"
"$unpacked/usr/bin/zumvo-server" --help | grep -q -- '--pictures DIR' || fail "the packed service does not run"
QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/zumvo" --version | grep -qx 'zumvo 1.5' || fail "the packed client does not run"

# Errors fail the package; warnings are shown.
echo "package: lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package: $deb is ready; install it with: sudo apt install ./$deb"
