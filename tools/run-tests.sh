#!/usr/bin/env bash
# Builds everything and runs every test under the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCIRRODYN_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
# A test that fails is run once more, so a shared machine's stall does not fail the whole run;
# the first failure stays in the output.
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --repeat until-pass:2
