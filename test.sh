#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test. Exits non-zero when a test
# fails or when no test ran.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh" --tests
cmake --preset asan -S "$here" >/dev/null
cmake --build "$here/build/asan"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$here/build/asan" --output-on-failure --no-tests=error -j2 "$@"
