#!/usr/bin/env bash
# The workstation on the amplifier simulator, for a first look.
#
#   scripts/demo.sh [build tree]      (default build/release)
#
# Starts tools/ampsim on a pseudo-terminal playing a real record of the LUDB
# folder (the synthetic signal where that folder is absent), points the
# workstation's settings in your profile at that port (USB COM Num 199 as a
# USB bridge port), and starts the workstation. With a display: press F1 to
# record; after 10 s the recording stops, is analysed and shown for review;
# F12 exits. Without a display the same road runs by itself under Xvfb and
# pictures of the recording and the review are left in a folder it names.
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
  [ -n "$simulator" ] && kill "$simulator" 2>/dev/null || true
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

# The port as a USB bridge port numbered 199, and the settings that use it.
export TAVRIN_EXTRA_SERIAL_PORTS="usb:199=$run/amplifier"
profile="${XDG_CONFIG_HOME:-$HOME/.config}/vestmoran/Tavrin.ini"
mkdir -p "$(dirname "$profile")"
python3 - "$profile" <<'PY'
import re, sys
path = sys.argv[1]
values = {"Device%20Type": "0", "USB%20COM%20Num": "199", "Record%20Mode": "0",
          "Auto%20Record%20Length": "10", "Fill%20Patient%20Information%20first": "0"}
try:
    lines = open(path, encoding="utf-8").read().splitlines()
except FileNotFoundError:
    lines = []
out, section, done = [], None, set()
for line in lines:
    header = re.match(r"^\[(.*)\]$", line.strip())
    if header:
        if section == "Settings":
            out += [f"{k}={v}" for k, v in values.items() if k not in done]; done.update(values)
        section = header.group(1)
    elif section == "Settings" and "=" in line and line.split("=", 1)[0].strip() in values:
        key = line.split("=", 1)[0].strip(); line = f"{key}={values[key]}"; done.add(key)
    out.append(line)
if section == "Settings":
    out += [f"{k}={v}" for k, v in values.items() if k not in done]; done.update(values)
if "Settings" not in [re.match(r"^\[(.*)\]$", l.strip()).group(1) for l in out if re.match(r"^\[(.*)\]$", l.strip())]:
    out += ["[Settings]"] + [f"{k}={v}" for k, v in values.items()]
open(path, "w", encoding="utf-8").write("\n".join(out) + "\n")
PY
echo "demo: settings in $profile use the simulator's port"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: press F1 to record 10 s; the analysis and the review follow. F12 exits."
  "$tree/app/tavrin"
else
  tour="$tree/tests/system/window_tour"
  [ -x "$tour" ] || { echo "demo: no display, and $tour is missing" >&2; exit 1; }
  echo "demo: no display; running the road under Xvfb"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$tour" "$run"
  echo "demo: pictures of the recording and the review are in $run"
fi
