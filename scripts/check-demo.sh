#!/usr/bin/env bash
# Runs the demo twice on a scratch home that holds a profile, a records
# folder, a working folder and a data-source file of its own (and no
# database: the demo must not make one there), and fails unless
# both runs succeed and leave that home exactly as it was (names, sizes,
# modes, times and contents).
#
#   scripts/check-demo.sh [build tree]      (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/release}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-demo-check-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
home="$scratch/home"
mkdir -p "$home/.config/vestmoran" "$home/.local/share" "$home/TavrinData" "$home/tavrin"
printf '[Settings]\nUSB%%20COM%%20Num=3\nFill%%20Patient%%20Information%%20first=1\n' > "$home/.config/vestmoran/Tavrin.ini"
printf 'a record of the user\n' > "$home/TavrinData/0001-20240101120000.tavrin"
printf '; the user data sources\n' > "$home/.odbc.ini"

snapshot() {
  (cd "$home" && find . -printf '%p %y %s %m %T@\n' | LC_ALL=C sort && \
     find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
before=$(snapshot)
for run in 1 2; do
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    ODBCINI="$home/.odbc.ini" TMPDIR="$scratch" TAVRIN_DEMO_HEADLESS=1 \
    timeout 600 bash scripts/demo.sh "$tree" > "$scratch/demo-$run.log" 2>&1 \
    || { echo "check-demo: demo run $run failed:" >&2; cat "$scratch/demo-$run.log" >&2; exit 1; }
  ls "$scratch"/tavrin-demo-*/home/TavrinData/*.tavrin > /dev/null 2>&1 \
    || { echo "check-demo: demo run $run saved no record of its own" >&2; cat "$scratch/demo-$run.log" >&2; exit 1; }
done
after=$(snapshot)
if [ "$before" != "$after" ]; then
  echo "check-demo: the demo changed the user's home:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
echo "check-demo: two demo runs left the user's profile, records and database as they were"
