#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
cmake --preset release -S "$here" >/dev/null
# The program and tarnel-cli: all that `cmake --install build/release` installs.
cmake --build "$here/build/release" --target installable
exec "$here/build/release/src/tarnel" "$@"
