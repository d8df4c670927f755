#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and makes the Debian package
# tarnel_<version>_<arch>.deb in the current folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
cmake --preset release -S "$here" >/dev/null
cmake --build "$here/build/release" --target installable
cpack -G DEB --config "$here/build/release/CPackConfig.cmake" -B "$here/build/package"
for deb in "$here"/build/package/tarnel_*.deb; do
  mv -f "$deb" .
  echo "Paket: $PWD/$(basename "$deb")"
done
