#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the Debian
# package (dpkg-shlibdeps and file find its library dependencies) need, and
# returns at once when every one of them is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev libxml2-dev libxml2-utils libxlsxwriter-dev libzip-dev qt6-svg-dev libpng-dev
  libicu-dev libsqlite3-dev
  # sqlite3, the outside reference of bench/history/compare.py
  sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  # rsvg-convert, the outside reference of bench/overview/compare_rsvg.py
  librsvg2-bin
  python3 openssl curl fonts-dejavu-core
  dpkg-dev file
)
if [ "${1:-}" = "--tests" ]; then
  # Headless Chromium shows an exported HTML table the way a browser does; clang and
  # its runtime libraries build the libFuzzer targets; openpyxl reads exported
  # workbooks back; lintian judges the Debian package as Debian does, man (man-db) shows
  # its manual pages; tinyproxy (HTTP) and microsocks (SOCKS5) are the real proxies
  # the proxy tests and the proxy benchmark start on loopback addresses; nginx-light's
  # limit_req is the real rate limit of the throttling test and benchmark.
  packages+=(chromium clang libclang-rt-14-dev python3-openpyxl lintian man-db tinyproxy microsocks nginx-light)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Fehlende Pakete: ${missing[*]} (als root ausführen oder selbst installieren)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
