#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and make its assets.
# Idempotent: does nothing when everything is present.
set -euo pipefail

packages=(
  # toolchain
  g++ make cmake ninja-build pkg-config clang libclang-rt-dev
  # libraries
  qt6-base-dev zlib1g-dev libcurl4-openssl-dev libstb-dev libsdl2-dev
  libsndfile1-dev libopenmpt-dev libsodium-dev libcpp-httplib-dev
  libasio-dev libsqlite3-dev
  # the terminal client: line editing (BSD) and pictures (LGPL, linked dynamically)
  libedit-dev libchafa-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb tinyproxy
  # the real desktop program driven from outside under Xvfb
  xdotool
  # a private session bus for the desktop notification tests
  dbus-daemon
  # fonts and asset generation
  fonts-liberation espeak-ng sox libsox-fmt-mp3 lame
  # manual pages
  help2man
  # the code's layout, checked by CI
  clang-format
  # the desktop entry, the AppStream metadata and the Debian package (file: its dependencies)
  desktop-file-utils appstream dpkg-dev lintian file
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup: installing ${#missing[@]} of ${#packages[@]} packages: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
echo "setup: reading the package lists (apt-get update)"
"${sudo[@]}" apt-get update -q
echo "setup: downloading and installing (apt-get install)"
"${sudo[@]}" apt-get install -y --no-install-recommends -o Dpkg::Progress-Fancy=0 "${missing[@]}"
echo "setup: done"
