#!/usr/bin/env bash
# Starts Cirrodyn; when no station is configured, against the station simulator on a
# pseudo-terminal (stored as the device of Com1 while it runs), printing what Cirrodyn sends to it.
# BUILD_DIR chooses the build folder (default build), SIM_RATE the records per second (0.5).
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

port=$("$settings" get "$key" 0 || true)
stored=$("$settings" get "$devices" 1 || true)
# No port chosen, or Com1 still on the pseudo-terminal of an earlier try.
if [ "$port" != "No Key Value" ] && [ "$port" != "0" ] && ! { [ "$port" = "1" ] && [[ "$stored" == /dev/pts/* ]]; }; then
  echo "A station is configured (port entry $port); starting Cirrodyn without the simulator."
  exec "$build/cirrodyn" "$@"
fi

sim_out=$(mktemp)
"$build/pluvex-sim" --rate "${SIM_RATE:-0.5}" >"$sim_out" &
sim=$!
tail_pid=""
device=""
cirrodyn=""
cleanup() {
  # Cirrodyn first: it writes its link settings as it closes, and the lines below undo them.
  if [ -n "$cirrodyn" ] && kill -TERM "$cirrodyn" 2>/dev/null; then
    wait "$cirrodyn" 2>/dev/null || true
  fi
  [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null || true
  kill "$sim" 2>/dev/null || true
  rm -f "$sim_out"
  # The pseudo-terminal's name goes to another terminal later: forget it, and with it Com1,
  # unless the user chose something else meanwhile.
  if [ -n "$device" ] && [ "$("$settings" get "$devices" 1 || true)" = "$device" ]; then
    "$settings" delete "$devices" 1 >/dev/null || true
    if [ "$("$settings" get "$key" 0 || true)" = "1" ]; then
      "$settings" set "$key" 0 0
    fi
  fi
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
"$settings" set "$devices" 1 "$device"
for value in "0 1" "1 5" "2 0" "3 4" "4 0" "5 0"; do
  "$settings" set "$key" ${value}
done
echo "Cirrodyn reads the simulated Pluvex on $device (Com1); what it sends shows below."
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
