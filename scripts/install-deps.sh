#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, but only those
# that are missing, so that a second run is quick and needs no network. The Makefile builds with
# clang, the compiler of the libFuzzer builds of the fuzz targets as well; their
# FuzzedDataProvider.h (libclang-rt-dev) is needed by every build.
set -euo pipefail

packages=(
    cmake ninja-build clang g++ lld make pkg-config
    qt6-base-dev qt6-charts-dev qt6-serialport-dev libqt6opengl6-dev
    libxkbcommon-dev libgl-dev libegl-dev
    libssl-dev openssl libmosquitto-dev mosquitto nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-dev
    canmatrix-utils python3-lxml dbus-daemon xvfb xauth
)

# One query for all packages: each dpkg-query reads the whole status database.
declare -A status
while read -r package state; do
    status[$package]=$state
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
    [ "${status[$package]:-}" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to install packages." >&2; exit 1; }
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
