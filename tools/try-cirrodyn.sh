#!/usr/bin/env bash
# Starts Cirrodyn against the station simulator on a pseudo-terminal, wired as Com1, printing
# what Cirrodyn sends to it. Cirrodyn runs with a settings store, data folder and runtime folder
# of its own under the build folder (BUILD_DIR/try), so the racer's own settings, weather logs
# and running Cirrodyn are never read or changed. Arguments go to Cirrodyn (a race log path).
# BUILD_DIR chooses the build folder (default build), TRY_DIR those folders' home (BUILD_DIR/try),
# SIM_RATE the records per second (0.5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
settings="$build/cirrodyn-settings"
key='SOFTWARE\Borvenn\SerialPort'
devices='SOFTWARE\Borvenn\SerialPort\Devices'

for program in cirrodyn cirrodyn-settings pluvex-sim; do
  if [ ! -x "$build/$program" ]; then
    echo "$build/$program is missing; build first: cmake -S . -B $build -G Ninja && cmake --build $build" >&2
    exit 1
  fi
done

try=${TRY_DIR:-$(cd "$build" && pwd)/try}
mkdir -p "$try/config" "$try/data"
try=$(cd "$try" && pwd)
# The runtime folder holds the single-instance socket: only this user may reach it.
mkdir -p -m 0700 "$try/runtime"
chmod 0700 "$try/runtime"
export XDG_CONFIG_HOME="$try/config" XDG_DATA_HOME="$try/data" XDG_RUNTIME_DIR="$try/runtime"

sim_out=$(mktemp)
"$build/pluvex-sim" --rate "${SIM_RATE:-0.5}" >"$sim_out" &
sim=$!
tail_pid=""
cirrodyn=""
cleanup() {
  if [ -n "$cirrodyn" ] && kill -TERM "$cirrodyn" 2>/dev/null; then
    wait "$cirrodyn" 2>/dev/null || true
  fi
  [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null || true
  kill "$sim" 2>/dev/null || true
  rm -f "$sim_out"
}
trap cleanup EXIT

for _ in $(seq 50); do
  [ -s "$sim_out" ] && break
  sleep 0.1
done
device=$(head -n 1 "$sim_out")
if [[ "$device" != /dev/* ]]; then
  echo "The station simulator did not start." >&2
  exit 1
fi

# Com1 on the simulator at 9600 bit/s, no parity, 8 data bits, 1 stop bit, no handshaking.
# Written every run: the pseudo-terminal's name changes, and Cirrodyn writes its link settings
# back as it closes.
"$settings" set "$devices" 1 "$device"
for value in "0 1" "1 5" "2 0" "3 4" "4 0" "5 0"; do
  "$settings" set "$key" ${value}
done
echo "Cirrodyn reads the simulated Pluvex on $device (Com1); its settings and logs are in $try."
echo "What Cirrodyn sends to the station shows below."
tail -n +2 -f "$sim_out" &
tail_pid=$!
# In the background, so that this script stopped by a signal stops Cirrodyn too.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
"$build/cirrodyn" "$@" &
cirrodyn=$!
status=0
wait "$cirrodyn" || status=$?
cirrodyn=""
exit "$status"
