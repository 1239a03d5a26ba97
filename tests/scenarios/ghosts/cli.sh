#!/bin/sh
# The command line over recorded runs: --export-run writes the stored ghost as it is stored,
# --headless --replay plays the file to its end without touching the player's data folder, and a
# missing ghost, a damaged file or a wrong argument is refused with a message and a failing status.
# Arguments: the program, a scratch folder, the ride script that leaves a ghost of level 3 class 1.
zv=$1; dir=$2; ride=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$dir" && mkdir -p "$dir/data" || exit 1
"$zv" --headless --script "$ride" --data-dir "$dir/data" > "$dir/ride.txt" 2>&1 || fail "the ride script failed: $(tail -3 "$dir/ride.txt")"
before=$(cksum < "$dir/data/prefs.sqlite")

out=$("$zv" --export-run 3 1 "$dir/run.ghost" --data-dir "$dir/data" 2>&1) || fail "export: $out"
echo "$out" | grep -q "written to $dir/run.ghost" || fail "export said: $out"
[ -s "$dir/run.ghost" ] || fail "no file written"
[ ! -e "$dir/run.ghost.part" ] || fail "a part file was left"

out=$("$zv" --headless --replay "$dir/run.ghost" --data-dir "$dir/data" 2>&1) || fail "replay: $out"
echo "$out" | grep -q "zevrando: replay ended after 10.5" || fail "replay said: $out"
[ "$(cksum < "$dir/data/prefs.sqlite")" = "$before" ] || fail "the replay changed the player's store"

out=$("$zv" --export-run 4 1 "$dir/none.ghost" --data-dir "$dir/data" 2>&1) && fail "exported a run never ridden"
echo "$out" | grep -q "no run of level 4 in vehicle class 1" || fail "missing ghost said: $out"
[ ! -e "$dir/none.ghost" ] || fail "a file was written for a missing ghost"

head -c 200 "$dir/run.ghost" > "$dir/cut.ghost"
out=$("$zv" --headless --replay "$dir/cut.ghost" 2>&1); [ $? -eq 2 ] || fail "a cut file did not exit 2: $out"
echo "$out" | grep -q "is not a run this game can show (damaged" || fail "cut file said: $out"

out=$("$zv" --export-run 3 7 "$dir/x.ghost" 2>&1); [ $? -eq 2 ] || fail "a bad class did not exit 2"
echo "$out" | grep -q "needs a vehicle class 1, 2 or 3" || fail "bad class said: $out"
echo "export and replay: all checks passed"
