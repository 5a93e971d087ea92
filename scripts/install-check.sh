#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI's install check: a Release build without the tests, installed into a fresh prefix as a
# user's `cmake --install` does; the desktop entry, the AppStream metainfo and the man pages
# checked by their own validators; then the installed demo writer writes the demo data and the
# installed game plays it headless, on a home folder of its own, leaving the folder it was
# started in empty.
EXTRA_PACKAGES="desktop-file-utils appstream man-db groff-base"
source "$(dirname "$0")/common.sh"
install_missing_packages

cmake --preset install > /dev/null
cmake --build --preset install -j "$(nproc)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
cmake --install build/install --prefix "$prefix" > "$work/install.txt"

fail() { echo "install check failed: $*" >&2; exit 1; }
for program in orvanta orvanta-lobby-server orvanta-make-demo-data; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  [ -f "$prefix/share/man/man6/$program.6" ] || fail "the man page of $program is not installed"
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man6/$program.6" \
    2>&1 > /dev/null | grep . && fail "the man page of $program has faults"
done
desktop-file-validate "$prefix/share/applications/org.orvanta.Orvanta.desktop" || fail "the desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/org.orvanta.Orvanta.metainfo.xml" || fail "the metainfo"
[ -f "$prefix/share/icons/hicolor/scalable/apps/org.orvanta.Orvanta.svg" ] || fail "the icon is not installed"
[ -f "$prefix/lib/systemd/system/orvanta-lobby-server.service" ] || fail "the lobby server's unit is not installed"

version="$("$prefix/bin/orvanta" --version)"
[ "$version" = "orvanta $(sed -n 's/^project(Orvanta VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] \
  || fail "orvanta --version says: $version"
"$prefix/bin/orvanta-lobby-server" --version > /dev/null || fail "orvanta-lobby-server --version"
ldd "$prefix/bin/orvanta-lobby-server" | grep -E "SDL|libGL|libEGL|libX11|freetype|fontconfig" \
  && fail "the lobby server links display libraries"

# The installed tools alone: the demo writer reads the descriptions installed beside it.
"$prefix/bin/orvanta-make-demo-data" "$work/demo" > /dev/null || fail "orvanta-make-demo-data"
printf 'QuitAfterFrames 30\n' > "$work/demo/autoexec.con"
mkdir -p "$work/home" "$work/started"
(cd "$work/started" && env -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CONFIG_HOME -u ORVANTA_CONFIG_DIR \
  HOME="$work/home" ORVANTA_VIDEO=headless timeout 120 "$prefix/bin/orvanta" --data-dir "$work/demo" \
  > "$work/game.txt" 2>&1) || { cat "$work/game.txt"; fail "the installed game did not run the demo data"; }
trace="$(ls "$work"/home/.local/state/orvanta/*-Trace.txt 2>/dev/null | head -n 1)"
[ -n "$trace" ] && grep -q "Shutdown complete" "$trace" || fail "the installed game's trace log has no end"
[ -z "$(ls -A "$work/started")" ] || fail "the game wrote into the folder it was started in"
echo "installed $(grep -c . "$work/install.txt") files; $version plays the demo data"
