#!/usr/bin/env bash
# Plays one scenario script RUNS times, JOBS at a time (beside whatever else the machine runs),
# each on a fresh data folder, and passes when every run exited 0 and printed the same output.
#   repeat.sh PROGRAM SCRIPT RUNS JOBS WORKDIR
set -euo pipefail
prog=$1 script=$2 runs=$3 jobs=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
seq 1 "$runs" | xargs -P "$jobs" -I{} sh -c \
  '"$0" --headless --script "$1" --data-dir "$2/data{}" >"$2/out{}" 2>"$2/err{}"; echo $? >"$2/rc{}"' \
  "$prog" "$script" "$work"
status=0
for i in $(seq 1 "$runs"); do
  if [ "$(cat "$work/rc$i")" != 0 ]; then
    echo "run $i exited with $(cat "$work/rc$i"):"; cat "$work/out$i"; status=1
  elif ! cmp -s "$work/out1" "$work/out$i"; then
    echo "run $i printed something else than run 1:"; diff "$work/out1" "$work/out$i" || true; status=1
  fi
done
[ $status = 0 ] && echo "$runs runs, $jobs at a time, all alike: $(tail -n 1 "$work/out1")"
exit $status
