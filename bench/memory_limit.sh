#!/usr/bin/env bash
# Runs a log whose decoded frames are at least four times the memory allowed through what the
# window and the companion do with it, each step inside a cgroup v1 memory limit: `trovo decode`
# without the cache, then writing the store and reading it back, then big_log_walk_bench (tree,
# the busiest signal's series over the whole log, panning and zooming). Prints per step the time,
# the group's peak memory, and whether the OOM killer struck. Not part of the test run: it needs
# root, a cgroup v1 memory hierarchy, minutes, and several GB of disk.
#
#   bench/memory_limit.sh [BUILD_DIR]      (default build-cc)
#
# LIMIT_MIB (default 1024) is the limit. LOG and DBC name the log (default: a BLF of LOG_BYTES,
# default 2.5 GB, which decodes to ~4.5 GB of frames, generated once into BUILD_DIR/bench). With
# WITHOUT_DISK=1 the decode also runs once with TROVO_DISK_BACKED=0, to show what the limit does
# to a decode that keeps every array in memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-cc}" && pwd)
limit_mib=${LIMIT_MIB:-1024}
dbc=${DBC:-$root/examples/demo.dbc}
log=${LOG:-$build/bench/memory_limit.blf}
log_bytes=${LOG_BYTES:-2500000000}
trovo=$build/tools/trovo/trovo
walk=$build/bench/big_log_walk_bench

[ "$(id -u)" -eq 0 ] || { echo "memory_limit.sh: run as root (it makes a cgroup)" >&2; exit 1; }
for program in "$trovo" "$walk" "$build/tools/gen_asc/gen_asc"; do
  [ -x "$program" ] || { echo "memory_limit.sh: build $program first" >&2; exit 1; }
done
if [ ! -f "$log" ]; then
  echo "generating $log ($log_bytes bytes)..."
  "$build/tools/gen_asc/gen_asc" --dbc "$dbc" --size "$log_bytes" --format blf -o "$log"
fi

# A child of the group this script runs in, so that whatever limits that one still holds.
hierarchy=/sys/fs/cgroup/memory
parent=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ { print $3 }' /proc/self/cgroup)
[ -f "$hierarchy$parent/memory.limit_in_bytes" ] || { echo "memory_limit.sh: no cgroup v1 memory hierarchy" >&2; exit 1; }
group=$hierarchy${parent%/}/trovo-limit-$$
cache=$(mktemp -d "$build/bench/memory_limit_cache.XXXXXX")
cleanup() {
  rmdir "$group" 2>/dev/null || true
  rm -rf "$cache"
}
trap cleanup EXIT
mkdir "$group"
echo $((limit_mib << 20)) > "$group/memory.limit_in_bytes"
if [ -f "$group/memory.memsw.limit_in_bytes" ]; then
  echo $((limit_mib << 20)) > "$group/memory.memsw.limit_in_bytes"
fi

oom_kills() { awk '$1 == "oom_kill" { print $2 }' "$group/memory.oom_control"; }

# step NAME COMMAND...: runs the command inside the group, from fresh peak and failure counters.
step() {
  local name=$1
  shift
  echo 0 > "$group/memory.max_usage_in_bytes"
  echo 0 > "$group/memory.failcnt"
  local kills_before status start end
  kills_before=$(oom_kills)
  start=$(date +%s.%N)
  set +e
  XDG_CACHE_HOME=$cache bash -c 'echo $$ > "$1/cgroup.procs"; shift; exec "$@"' _ "$group" "$@" \
    > "$cache/$name.out" 2> "$cache/$name.err"
  status=$?
  set -e
  end=$(date +%s.%N)
  local peak failures kills
  peak=$(( $(cat "$group/memory.max_usage_in_bytes") >> 20 ))
  failures=$(cat "$group/memory.failcnt")
  kills=$(( $(oom_kills) - kills_before ))
  printf '%-26s %8.1f s   exit %3d   group peak %6d MiB   failcnt %6d   OOM kills %d\n' \
    "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$status" "$peak" "$failures" "$kills"
  if [ "$status" -ne 0 ]; then sed 's/^/    /' "$cache/$name.err" | tail -5; fi
  if [ "$name" = walk ]; then sed 's/^/    /' "$cache/$name.out"; fi
}

echo "log $log ($(( $(stat -L -c %s "$log") >> 20 )) MiB), limit $limit_mib MiB, group $group"
cat "$log" > /dev/null  # the machine drops cold file cache; read once, outside the group
step decode-no-cache "$trovo" decode --no-cache "$dbc" "$log"
decoded=$(grep -o '"frames": [0-9]*' "$cache/decode-no-cache.out" | awk '{ n += $2 } END { print n }' || true)
[ -n "$decoded" ] && echo "    $decoded frames: $(( decoded * 24 >> 20 )) MiB of frames, $(( decoded * 24 / (limit_mib << 20) ))x the limit"
step decode-writing-store "$trovo" decode "$dbc" "$log"
step decode-reading-store "$trovo" decode "$dbc" "$log"
step walk "$walk" "$log" "$dbc"
if [ "${WITHOUT_DISK:-0}" = 1 ]; then
  step decode-all-in-memory env TROVO_DISK_BACKED=0 "$trovo" decode --no-cache "$dbc" "$log"
fi
