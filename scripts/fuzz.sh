#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each one for SECONDS
# (default 30) on a copy of its seed corpus in fuzz/corpus/, so the repository's
# corpus does not grow. Fails when a target finds a crash or a broken rule; the input
# is kept in build/fuzz/crashes/<target>/ and its log is printed.
set -euo pipefail
seconds="${1:-30}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/fuzz"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset fuzz -S "$here" "${launcher[@]}" >/dev/null
cmake --build "$build" -j2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for corpus in "$here"/fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  crashes="$build/crashes/$name"
  mkdir -p "$work/$name" "$crashes"
  cp -R "$corpus." "$work/$name/"
  # Options of the target's own, one a line in fuzz/<name>.options (such as -max_len,
  # so that inputs reach the limits of the parser).
  options=()
  if [ -f "$here/fuzz/$name.options" ]; then
    while IFS= read -r option; do
      if [ -n "$option" ] && [ "${option:0:1}" != "#" ]; then
        options+=("$option")
      fi
    done <"$here/fuzz/$name.options"
  fi
  echo "== fuzz_$name: ${seconds} s"
  # -jobs=1 runs the target in a worker whose output goes to fuzz-0.log in the
  # current folder.
  if (cd "$work" && "$build/fuzz/fuzz_$name" "$work/$name" -max_total_time="$seconds" -timeout=25 \
      ${options[@]+"${options[@]}"} -jobs=1 -print_final_stats=1 -artifact_prefix="$crashes/" >/dev/null 2>&1); then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$work/fuzz-0.log" || true
  else
    # The broken rule, the stack and the saved input, without the progress lines.
    grep -v -E '^#[0-9]+[[:space:]]' "$work/fuzz-0.log" | tail -n 80
    failed+=("$name")
  fi
  rm -f "$work/fuzz-0.log"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/crashes/)" >&2
  exit 1
fi
echo "Fuzzing found no fault."
