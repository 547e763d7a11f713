#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; only what is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev sqlite3
          libqcustomplot-dev   # the trend charts (QCustomPlot 2.1, Qt 6 build)
          libreoffice-calc-nogui python3-uno # the Excel export runs LibreOffice Calc headless
          libqcustomplot-dev # the race-log charts
          fonts-dejavu-extra # DejaVu Sans Condensed: Nubilo's narrow face where Tahoma is missing
          fonts-liberation   # metric twins of Arial and Arial Narrow: printed sheets measure alike
          poppler-utils      # pdftotext and pdfinfo read back the PDFs the tests write
          clang-format clang-tidy) # the code checks CI runs (tools/check-code.sh)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # No dpkg progress lines: they bury the build and test output in the CI log.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o Dpkg::Use-Pty=0 "${missing[@]}"
fi
