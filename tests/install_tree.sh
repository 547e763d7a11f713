#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that it holds what Cirrodyn needs to run
# from there, and a desktop entry and MIME type that open race logs from the file manager.
# Usage: install_tree.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
DESTDIR= cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
need() {
  if [ ! -e "$prefix/$1" ]; then
    echo "missing: $1"
    fail=1
  fi
}
for program in cirrodyn nubilo cirrodyn-settings; do
  need "bin/$program"
  [ -x "$prefix/bin/$program" ] || { echo "not executable: bin/$program"; fail=1; }
done
for file in cirrodyn-calc.py Kestrowmotors.xls help/index.html help/license.html help/help.css; do
  need "share/cirrodyn/$file"
done
need share/applications/cirrodyn.desktop
need share/mime/packages/cirrodyn.xml
need share/icons/hicolor/48x48/apps/cirrodyn.png
need share/icons/hicolor/256x256/apps/cirrodyn.png

# Every picture a help page shows is installed with it.
for image in $(grep -ho 'src="[^"]*"' "$prefix"/share/cirrodyn/help/*.html | sed 's/src="\(.*\)"/\1/' | sort -u); do
  need "share/cirrodyn/help/$image"
done

entry="$prefix/share/applications/cirrodyn.desktop"
for line in 'Type=Application' 'Exec=cirrodyn %f' 'Icon=cirrodyn' \
            'MimeType=application/x-cirrodyn-racelog;'; do
  grep -qxF "$line" "$entry" || { echo "desktop entry lacks: $line"; fail=1; }
done
grep -q '<glob pattern="\*.qrl"/>' "$prefix/share/mime/packages/cirrodyn.xml" \
  || { echo "the MIME type has no *.qrl glob"; fail=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail=1
fi
exit $fail
