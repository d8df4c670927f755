#!/usr/bin/env bash
# Builds the Debian package from a build folder's install rules (cpack -G DEB) and
# inspects it: what lintian says of it, its name, the dependencies it declares, the
# files it holds, its changelog and manual pages, and that the packaged program starts
# and keeps its data in the per-user data folder.
# Usage: check_deb.sh BUILD_FOLDER
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
}
shopt -s nullglob
debs=("$work/out"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one .deb, found: ${debs[*]}" >&2; exit 1; }
deb="${debs[0]}"
arch="$(dpkg --print-architecture)"
[[ "$(basename "$deb")" =~ ^tarnel_[0-9][0-9a-z.]*_${arch}\.deb$ ]] || fail "package name $(basename "$deb")"

# Debian's own checker finds no error and no warning. A tag that is right to ignore is
# overridden in the package (data/lintian-overrides), each with its reason.
if lintian_log="$(lintian --fail-on error,warning --show-overrides "$deb" 2>&1)"; then
  echo "$lintian_log"
else
  fail "lintian:"$'\n'"$lintian_log"
fi

# Control fields: the libraries the program links, and libcurl and libxlsxwriter, which
# it opens at run time and which dpkg-shlibdeps therefore cannot find.
info="$(dpkg-deb -I "$deb")"
echo "$info"
grep -q '^ Package: tarnel$' <<<"$info" || fail "Package field"
package_version="$(sed -n 's/^ Version: //p' <<<"$info")"
grep -qE '^ Maintainer: [^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$info" || fail "Maintainer is not \"Name <address>\""
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
for lib in libcurl4 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libxml2 libxlsxwriter4 libzip4 libsqlite3-0 libc6; do
  [[ ", $depends," =~ ,\ $lib[\ ,] ]] || fail "Depends lacks $lib: $depends"
done

# Contents: the program, tarnel-cli, their manual pages, the menu entry, icon, licence,
# changelog and install marker; no driver, test or build files.
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
echo "$contents"
for file in ./usr/bin/tarnel ./usr/bin/tarnel-cli ./usr/share/applications/tarnel.desktop \
  ./usr/share/icons/hicolor/scalable/apps/tarnel.svg ./usr/share/doc/tarnel/copyright \
  ./usr/share/doc/tarnel/changelog.gz ./usr/share/man/man1/tarnel.1.gz \
  ./usr/share/man/man1/tarnel-cli.1.gz ./usr/share/tarnel/installed; do
  grep -qxF "$file" <<<"$contents" || fail "missing $file"
done
unwanted="$(grep -E '/bin/.|\.(a|h|o|cmake)$|tests_|automation' <<<"$contents" \
  | grep -vxF -e ./usr/bin/tarnel -e ./usr/bin/tarnel-cli || true)"
[ -z "$unwanted" ] || fail "files that do not belong in the package: $unwanted"

dpkg-deb -x "$deb" "$work/root"

# The changelog's latest entry is the version being packaged, which is the program's.
changelog="$work/root/usr/share/doc/tarnel/changelog.gz"
if [ -f "$changelog" ]; then
  latest="$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version 2>&1)" || fail "changelog: $latest"
  [ "$latest" = "$package_version" ] \
    || fail "the changelog's latest entry is $latest, the package and the program are $package_version"
fi

# `man tarnel-cli` and `man tarnel` show the packaged pages (as after apt install), with
# the package's version.
for page in tarnel tarnel-cli; do
  shown="$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -M "$work/root/usr/share/man" "$page" 2>&1)" \
    || fail "man $page: $shown"
  grep -q "^ *$page - " <<<"$shown" || fail "man $page shows no line '$page - ...': $shown"
  grep -q "^Tarnel $package_version " <<<"$shown" || fail "man $page does not show version $package_version"
done

# The menu entry must start the packaged program and show the packaged icon.
entry="$work/root/usr/share/applications/tarnel.desktop"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
[ -x "$work/root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not a packaged program"
[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "Icon=$icon_name is not packaged"

# An installed copy keeps its data in the per-user data folder, even when its bin
# folder can be written (as the unpacked one can).
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME="" QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/tarnel" \
  >"$work/program.log" 2>&1 </dev/null &
pid=$!
data="$work/home/.local/share/tarnel"
for _ in $(seq 300); do
  [ -f "$data/fragen.txt" ] && [ -d "$data/projekte" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
else
  fail "the packaged program ended at start: $(cat "$work/program.log")"
fi
pid=""
[ -f "$data/fragen.txt" ] && [ -d "$data/projekte" ] || fail "no data in $data"
leftovers="$(ls -A "$work/root/usr/bin" | grep -vxF -e tarnel -e tarnel-cli || true)"
[ -z "$leftovers" ] || fail "data beside the installed program: $leftovers"

# The packaged tarnel-cli runs, links no widget library and reads the same data folder
# (the empty keyword list asks nothing).
version="$("$work/root/usr/bin/tarnel-cli" --version 2>&1)" || fail "tarnel-cli --version: $version"
[ "$version" = "tarnel-cli $package_version" ] || fail "tarnel-cli --version says: $version"
readelf --dynamic "$work/root/usr/bin/tarnel-cli" | grep -qE 'libQt6(Widgets|Gui)' && fail "tarnel-cli links Qt Widgets or Gui"
printf '[Einstellungen]\nParallelRequests=99\n' >"$data/tarnel.ini"
cli_err="$(HOME="$work/home" XDG_DATA_HOME="" "$work/root/usr/bin/tarnel-cli" suggest </dev/null 2>&1 >/dev/null)" \
  || fail "the packaged tarnel-cli failed: $cli_err"
grep -qF "$data/tarnel.ini" <<<"$cli_err" || fail "tarnel-cli did not read $data/tarnel.ini: $cli_err"

exit $failed
