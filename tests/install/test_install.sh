#!/usr/bin/env bash
# Installs a build into a temporary prefix, as `make install` does into ~/.local, and checks that
# the installed tree works on its own: both programs start, the CLI reaches its data folder, the
# menu entry is valid and names the installed program, the icon and help pages are where the
# desktop and the program look for them.
# Usage: test_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2

for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" > /dev/null || { echo "$tool is missing: run scripts/install-deps.sh"; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/holdfolio-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
export HOLDFOLIO_HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data \
    XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset HOLDFOLIO_PASSWORD

fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }

for program in holdfolio holdfolio-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

desktop=$prefix/share/applications/holdfolio.desktop
[ -f "$desktop" ] || fail "no menu entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx "Exec=\"$prefix/bin/holdfolio\"" "$desktop" || fail "the menu entry does not start $prefix/bin/holdfolio: $(grep '^Exec=' "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 16 24 32 48 64 128 256; do
    [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon"
done
# The component keeps the executable's name as its id, which is what the window system reports
# for the program's windows, rather than a reverse domain name.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
    "$prefix/share/metainfo/holdfolio.metainfo.xml" > "$tmp/appstream.log" ||
    { cat "$tmp/appstream.log"; fail "appstreamcli validate"; }

# The program looks for its help pages from its own folder.
[ -f "$prefix/bin/../share/holdfolio/help/index.html" ] || fail "help pages not found from bin/"

cli=$prefix/bin/holdfolio-cli
[ -z "$("$cli" accounts)" ] || fail "accounts lists accounts in an empty data folder"
"$cli" create Installed > /dev/null || fail "holdfolio-cli create"
[ "$("$cli" accounts)" = "Installed" ] || fail "accounts does not list the created account"
if "$cli" --version > "$tmp/version.txt" 2>&1; then
    grep -qF "$version" "$tmp/version.txt" || fail "--version does not print $version"
fi

QT_QPA_PLATFORM=offscreen HOLDFOLIO_QUIT_AFTER_SHOW=1 "$prefix/bin/holdfolio" ||
    fail "the installed holdfolio does not start"
echo "installed and checked: $prefix"
