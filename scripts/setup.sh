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
  # a private session bus for the desktop notification tests
  dbus-daemon
  # fonts and asset generation
  fonts-liberation espeak-ng sox libsox-fmt-mp3 lame
  # manual pages
  help2man
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
