#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build tree at once, each for the given
# seconds with a fixed seed over its corpus in tests/fuzz/<name>/. New inputs go
# to a scratch folder, so the repository's corpus is not touched.
set -uo pipefail
tree=${1:?fuzz build tree}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

pids=()
names=()
for bin in "$tree"/tests/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin"); name=${name#fuzz_}
  mkdir -p "$scratch/$name" "$root/tests/fuzz/$name" "$tree/artifacts"
  # A finding is kept in the build tree, never dropped into the working folder.
  "$bin" -artifact_prefix="$tree/artifacts/$name-" -seed=1 -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
      "$scratch/$name" "$root/tests/fuzz/$name" >"$scratch/$name.log" 2>&1 &
  pids+=($!); names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -m1 -E 'stat::number_of_executed_units' "$scratch/${names[$i]}.log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -60 "$scratch/${names[$i]}.log"; failed=1
  fi
done
[ ${#pids[@]} -gt 0 ] || echo "fuzz: no targets built"
exit $failed
