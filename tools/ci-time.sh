#!/usr/bin/env bash
# Times the CI run as a fresh machine with two cores would see it: clones the
# checkout's HEAD (or the revision given) into a temporary folder, runs
# `make test` there pinned to cores 0 and 1 with JOBS=2 and no compiler cache,
# then prints the wall time of configure, build and ctest, the load average
# of the machine during the run, and the ten slowest compile units and tests.
#
#   tools/ci-time.sh [REVISION] [--keep]
#
# The packages must already be installed (the install step is not timed).
# The full output of `make test` goes to <tmp>.log, which is kept; the clone is
# removed afterwards unless --keep is given or the run failed.
set -euo pipefail

rev=HEAD
keep=0
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "ci-time.sh: unknown option $arg" >&2; exit 2 ;;
    *) rev=$arg ;;
  esac
done

root=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$root" rev-parse --verify "$rev^{commit}")
command -v taskset >/dev/null || { echo "ci-time.sh: taskset is missing (util-linux)" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ci-time.XXXXXX")
log=$tmp.log
git clone -q --no-checkout "$root" "$tmp/src"
git -C "$tmp/src" checkout -q --detach "$commit"
cd "$tmp/src"
"$root/tools/install-deps.sh"

# The load average of the whole machine, every 15 s, and the processor time
# that make's finished children used so far (configure, then the build),
# for the report: wall times mean little when other work shares cores 0 and
# 1, processor times much less so.
samples=$tmp/samples
pidfile=$tmp/make.pid
( while :; do
    cpu=?
    [[ -s $pidfile ]] && cpu=$(awk '{ print $16 + $17 }' "/proc/$(cat "$pidfile")/stat" 2>/dev/null || echo ?)
    echo "$EPOCHREALTIME $(cut -d' ' -f1 /proc/loadavg) $cpu" >>"$samples"
    sleep 5
  done ) &
sampler=$!
trap 'kill $sampler 2>/dev/null || true' EXIT

# Each output line is stamped as it arrives; the phases are told apart by the
# lines that end them (cmake's last line, the Makefile's ctest command).
# The processor time of this shell's finished children, in seconds. Called
# as it stands, never in $(...): a subshell has children of its own.
children_cpu() {
  times >"$tmp/times"
  cpu_children=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$tmp/times")
}
children_cpu
cpu_before=$cpu_children
start=$EPOCHREALTIME
set +e
CCACHE_DISABLE=1 sh -c 'echo $$ >"$1"; exec taskset -c 0,1 make test JOBS=2' sh "$pidfile" 2>&1 |
  while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$log"
status=${PIPESTATUS[0]}
set -e
end=$EPOCHREALTIME
children_cpu
cpu_total=$(awk -v a="$cpu_before" -v b="$cpu_children" 'BEGIN { print b - a }')
kill $sampler 2>/dev/null || true

stamp_of() { awk -v pat="$1" 'index($0, pat) { print $1; exit }' "$log"; }
configured=$(stamp_of "-- Build files have been written to")
built=$(stamp_of " cd build/test && ctest")
secs() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "") print "?"; else { s = b - a; printf "%d min %02d s", s / 60, s % 60 } }'; }

echo "commit     $(git log -1 --format='%h %s' "$commit")"
echo "cores      $(taskset -c 0,1 nproc) (taskset -c 0,1), JOBS=2, CCACHE_DISABLE=1"
# The processor time make's children had used at the first sample after a
# phase ended.
cpu_at() { awk -v t="$1" -v tck="$(getconf CLK_TCK)" '$1 > t && $3 != "?" { print $3 / tck; exit }' "$samples"; }
cpu_conf=$(cpu_at "$configured")
cpu_built=$(cpu_at "$built")
cpu() { awk -v c="$1" 'BEGIN { if (c == "") print "?"; else printf "%d min %02d s", c / 60, c % 60 }'; }
phase() { printf '%-10s %-14s processor %s\n' "$1" "$2" "$3"; }
phase configure "$(secs "$start" "$configured")" "$(cpu "$cpu_conf")"
phase build "$(secs "$configured" "$built")" \
  "$(cpu "$(awk -v a="$cpu_conf" -v b="$cpu_built" 'BEGIN { if (a != "" && b != "") print b - a }')")"
phase ctest "$(secs "$built" "$end")" \
  "$(cpu "$(awk -v a="$cpu_built" -v b="$cpu_total" 'BEGIN { if (a != "") print b - a }')")"
phase total "$(secs "$start" "$end")" "$(cpu "$cpu_total")   (make test exit status $status)"
awk '{ n++; s += $2; if (n == 1 || $2 < lo) lo = $2; if ($2 > hi) hi = $2 }
     END { if (n) printf "load avg   1-min load of the machine during the run: mean %.1f, min %.1f, max %.1f (%d samples)\n", s / n, lo, hi, n }' "$samples"
grep -E "tests passed|tests failed" "$log" | cut -d' ' -f2- || true

echo
echo "slowest compile units (s):"
awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' build/test/.ninja_log |
  sort -rn | head -10
awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { s += ($2 - $1) / 1000; n++ }
  END { printf "%8.1f  summed over %d units\n", s, n }' build/test/.ninja_log

echo
echo "slowest tests (s):"
costs=build/test/Testing/Temporary/CTestCostData.txt
if [[ -f $costs ]]; then
  awk '/^---/ { exit } NF == 3 { printf "%8.2f  %s\n", $3, $1 }' "$costs" | sort -rn | head -10
fi

echo
echo "log        $log"
if ((keep || status != 0)); then
  echo "clone      $tmp/src"
else
  rm -rf "$tmp/src"
fi
exit "$status"
