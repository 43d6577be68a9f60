#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the prefix elsewhere and plays
# a level with the moved executable from an unrelated folder: the game must
# find its content relative to itself. Then checks the desktop entry and the
# AppStream metainfo with the distributions' own validators.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved
mkdir "$work/elsewhere"

for f in bin/hauler share/applications/org.hauler.hauler.desktop share/metainfo/org.hauler.hauler.metainfo.xml \
         share/man/man6/hauler.6 share/icons/hicolor/scalable/apps/org.hauler.hauler.svg \
         share/icons/hicolor/48x48/apps/org.hauler.hauler.png share/hauler/content/build.json \
         share/hauler/content/fonts/DejaVuSans-Bold.ttf share/doc/hauler/LICENSE share/doc/hauler/CREDITS; do
  [ -e "$prefix/$f" ] || { echo "install_test: $f is not installed" >&2; exit 1; }
done

(cd "$work/elsewhere" && "$prefix/bin/hauler" --headless --autoplay city:0) | tee "$work/table"
grep -q '^autoplay: 1 of 1 levels completed' "$work/table"
"$prefix/bin/hauler" --version | grep -q '^hauler [0-9]'

desktop-file-validate "$prefix/share/applications/org.hauler.hauler.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.hauler.hauler.metainfo.xml"
echo "install_test: installed, moved and played"
