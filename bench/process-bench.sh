#!/usr/bin/env bash
# Times salvage as whole processes against the floor they cannot go below: a process that reads
# the same $MFT bytes (its runs, in 4 MiB pieces) and does nothing else. Warm cache by default;
# with --cold the page cache is dropped before every run (root only).
#
#   bench/process-bench.sh IMAGE [RUNS] [--cold]          (RUNS 5 unless given)
#
# IMAGE is an NTFS volume without a partition table, as make-records-volume.sh and
# make-large-volume.sh make them. Each line gives the median of the runs (wall, user and system
# seconds, peak memory) and the wall time against the floor's median:
#   floor                            the $MFT's runs read by dd
#   analyze --no-tree                the whole analysis (MFT read, extraction, tree)
#   analyze --json / --bodyfile      the same with every record listed
#   restore 100,000 files            at most 100,000 files of the volume written to a new folder,
#                                    the cost a file beside the analysis' (needs 'file00*' names)
set -euo pipefail
cd "$(dirname "$0")/.."

image=${1:?usage: bench/process-bench.sh IMAGE [RUNS] [--cold]}
runs=${2:-5}
cold=0
[[ ${3:-} == --cold || ${2:-} == --cold ]] && cold=1
[[ ${2:-} == --cold ]] && runs=5
for tool in istat fsstat python3; do
  command -v "$tool" >/dev/null || { echo "process-bench.sh: needs $tool (sleuthkit, python3)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "process-bench.sh: needs /usr/bin/time (package time)" >&2; exit 1; }
((cold == 0)) || [[ $EUID -eq 0 ]] || { echo "process-bench.sh: --cold drops the page cache: run as root" >&2; exit 1; }

cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/linux -j2 --target salvage >/dev/null
salvage=$PWD/build/linux/src/salvage
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The $MFT's runs as "first_byte byte_count" lines, from The Sleuth Kit's list of its clusters.
cluster=$(fsstat "$image" | sed -n 's/^Cluster Size: //p')
istat "$image" 0 | python3 -c '
import sys
cluster = int(sys.argv[1])
lines = sys.stdin.read().split("\n")
start = next(i for i, l in enumerate(lines) if l.startswith("Type: $DATA"))
clusters = []
for line in lines[start + 1:]:
    if line.startswith("Type: ") or not line.strip():
        break
    clusters += [int(c) for c in line.split()]
runs, first, prev = [], None, None
for c in clusters:
    if first is None:
        first = prev = c
    elif c == prev + 1:
        prev = c
    else:
        runs.append((first, prev)); first = prev = c
runs.append((first, prev))
for a, b in runs:
    print(a * cluster, (b - a + 1) * cluster)' "$cluster" > "$work/mft-runs"

# The floor: each run read by dd in 4 MiB pieces, one process after another.
{
  echo 'while read -r at count; do'
  echo '  dd if="$1" of=/dev/null bs=4M iflag=skip_bytes,count_bytes skip="$at" count="$count" status=none'
  echo 'done < "$2"'
} > "$work/floor.sh"

measure() {  # measure NAME COMMAND...: median wall, user, system seconds and peak KiB of RUNS runs
  local name=$1; shift
  : > "$work/times"
  "$@" >/dev/null 2>&1 || true  # warm-up (and cache) run
  for ((i = 0; i < runs; ++i)); do
    if ((cold)); then sync; echo 3 > /proc/sys/vm/drop_caches; fi
    rm -rf "$work/restored"
    /usr/bin/time -f '%e %U %S %M' -a -o "$work/times" "$@" >/dev/null 2>&1 || true
  done
  python3 - "$name" "$work/times" "$work/floor-wall" <<'PY'
import os, statistics, sys
name, path, floor_path = sys.argv[1:4]
rows = [list(map(float, l.split())) for l in open(path) if l.strip()]
wall, user, system, peak = (statistics.median(r[i] for r in rows) for i in range(4))
if name == "floor":
    open(floor_path, "w").write(str(wall))
floor = float(open(floor_path).read())
print(f"{name:34} {wall:8.3f} s wall {user:7.3f} user {system:7.3f} sys {peak / 1024:8.1f} MiB   x{wall / floor:5.2f}")
PY
}

echo "== $image, $([[ $cold -eq 1 ]] && echo cold || echo warm) cache, median of $runs runs"
cat "$image" > /dev/null
measure floor bash "$work/floor.sh" "$image" "$work/mft-runs"
measure "analyze --no-tree" "$salvage" analyze "$image" --no-tree
measure "analyze --json" "$salvage" analyze "$image" --json
measure "analyze --bodyfile" "$salvage" analyze "$image" --bodyfile
measure "restore 100,000 files" "$salvage" restore "$image" --pattern 'file00*' --to "$work/restored"
