#!/usr/bin/env bash
# The workstation on the amplifier simulator, for a first look.
#
#   scripts/demo.sh [build tree]      (default build/release)
#
# Starts tools/ampsim on a pseudo-terminal playing a real record of the LUDB
# folder (the synthetic signal where that folder is absent) and starts the
# workstation on a profile of its own: a home folder made for the demo holds
# its settings (USB COM Num 199 as a USB bridge port), its records, its
# database and its data source, so the user's own installation is never
# touched. With a display: press F1 to record; after 10 s the recording
# stops, is analysed and shown for review; F12 exits. Without a display the
# same road runs by itself under Xvfb and pictures of the recording and the
# review are left in the demo's folder. The folder is named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/release}
ampsim="$tree/tools/ampsim/ampsim"
for program in "$tree/app/tavrin" "$ampsim"; do
  [ -x "$program" ] || { echo "demo: $program is missing; build the tree first" >&2; exit 1; }
done

run=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-demo-XXXXXX")
simulator=""
cleanup() {
  if [ -n "$simulator" ]; then kill "$simulator" 2>/dev/null || true; fi
  rm -f "$run/amplifier"
}
trap cleanup EXIT

ludb=${TAVRIN_LUDB_DIR:-../shared/data/ludb}
if [ -f "$ludb/001.i16" ]; then
  source_args=(--ludb 1 --ludb-dir "$ludb")
  echo "demo: playing LUDB record 1 from $ludb"
else
  source_args=(--rate 72)
  echo "demo: no LUDB folder; playing the synthetic signal at 72 bpm"
fi
"$ampsim" --type 82 --link "$run/amplifier" "${source_args[@]}" > "$run/ampsim.log" 2>&1 &
simulator=$!
for _ in $(seq 1 100); do [ -e "$run/amplifier" ] && break; sleep 0.1; done
[ -e "$run/amplifier" ] || { echo "demo: the simulator did not start:" >&2; cat "$run/ampsim.log" >&2; exit 1; }

# The demo's own profile: every folder the program reads or writes lies under it.
home="$run/home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$run/runtime"
chmod 0700 "$run/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$run/runtime" ODBCINI="$home/.odbc.ini"

# The port as a USB bridge port numbered 199, and the settings that use it.
export TAVRIN_EXTRA_SERIAL_PORTS="usb:199=$run/amplifier"
profile="$XDG_CONFIG_HOME/vestmoran/Tavrin.ini"
mkdir -p "$(dirname "$profile")"
cat > "$profile" <<'INI'
[Settings]
Device%20Type=0
USB%20COM%20Num=199
Record%20Mode=0
Auto%20Record%20Length=10
Fill%20Patient%20Information%20first=0
INI
echo "demo: the demo's own profile is $home"

status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${TAVRIN_DEMO_HEADLESS:-}" ]; then
  echo "demo: press F1 to record 10 s; the analysis and the review follow. F12 exits."
  "$tree/app/tavrin" || status=$?
else
  tour="$tree/tests/system/window_tour"
  [ -x "$tour" ] || { echo "demo: no display, and $tour is missing" >&2; exit 1; }
  echo "demo: no display; running the road under Xvfb"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$tour" "$run" || status=$?
  echo "demo: pictures of the recording and the review are in $run"
fi
echo "demo: its settings, records (TavrinData), working folder (tavrin), database and data source are"
echo "      under $home; remove $run when done"
exit "$status"
