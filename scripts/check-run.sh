#!/usr/bin/env bash
# Starts the program the way the README says, with ./run.sh on the offscreen platform,
# and checks that it comes up, keeps running for a few seconds and keeps its data
# beside its executable; then ends it by its process id, and installs the build into a
# temporary prefix as the README says. Exits non-zero with the reason and the end of
# run.sh's output otherwise.
#
# run.sh builds first and then replaces itself with the program (exec), so the
# process started here turns into the program once the build is done: the check
# waits for that, however long the build takes (up to CHECK_RUN_BUILD_SECONDS).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$here/build/release/src/tarnel"
build_seconds="${CHECK_RUN_BUILD_SECONDS:-3600}"
alive_seconds="${CHECK_RUN_ALIVE_SECONDS:-5}"
log="$(mktemp)"

fail() {
  echo "check-run: FEHLER: $*" >&2
  echo "--- Ende der Ausgabe von ./run.sh:" >&2
  tail -n 40 "$log" >&2
  # run.sh has its own process group: end it with everything it started.
  kill -- "-$group" 2>/dev/null || true
  rm -f "$log"
  exit 1
}
running() { kill -0 "$pid" 2>/dev/null; }
is_program() { [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$program")" ]; }
# Reports a process that has ended, with its exit status.
ended() {
  local status=0
  wait "$pid" || status=$?
  fail "$1 (Status $status)"
}

QT_QPA_PLATFORM=offscreen setsid "$here/run.sh" >"$log" 2>&1 </dev/null &
pid=$!
group=$pid

# Wait for the build to end and the program to start.
deadline=$((SECONDS + build_seconds))
until is_program; do
  running || ended "./run.sh endete, ohne das Programm $program zu starten"
  [ $SECONDS -lt $deadline ] || fail "das Programm lief nach $build_seconds s noch nicht"
  sleep 0.5
done
echo "check-run: Programm gestartet (Prozess $pid)"

# It must stay up: poll, so that an early end is reported with its status.
deadline=$((SECONDS + alive_seconds))
while [ $SECONDS -lt $deadline ]; do
  running || ended "das Programm endete kurz nach dem Start"
  sleep 0.2
done

# A copy run from its build folder keeps its data beside its executable; the start
# creates the projects folder and the question-word file there.
data="$(dirname "$program")"
[ -d "$data/projekte" ] && [ -f "$data/fragen.txt" ] ||
  fail "keine Daten neben dem Programm in $data (projekte/, fragen.txt)"

kill -TERM "$pid"
for _ in $(seq 50); do
  running || break
  sleep 0.1
done
if running; then
  kill -KILL "$pid"
  fail "das Programm endete nicht auf SIGTERM"
fi
wait "$pid" 2>/dev/null || true
echo "check-run: ./run.sh startet das Programm, es lief ${alive_seconds} s und wurde beendet"

# The README's install step works right after ./run.sh: everything it installs is built.
prefix="$(mktemp -d)"
cmake --install "$here/build/release" --prefix "$prefix" >>"$log" 2>&1 ||
  { rm -rf "$prefix"; fail "cmake --install build/release schlug fehl"; }
for program in bin/tarnel bin/tarnel-cli; do
  [ -x "$prefix/$program" ] || { rm -rf "$prefix"; fail "cmake --install legte $program nicht an"; }
done
rm -rf "$prefix"
rm -f "$log"
echo "check-run: cmake --install build/release installiert tarnel und tarnel-cli"
