#!/usr/bin/env bash
# A bundle without its game data, or with an empty game-data folder, ends with a clear message
# on standard error and in the log and a non-zero status instead of a black window.
. "$(dirname "$0")/lib.sh"
copy_bundle
for variant in missing empty; do
    rm -rf "$APP/gamedata" "$USERDIR"
    [ "$variant" = empty ] && mkdir -p "$APP/gamedata/interface"
    start_game
    wait_exit 60
    [ "$STATUS" -ne 0 ] || fail "exit status 0 with $variant game data"
    grep -q "The game data folder '.*gamedata/' is missing or empty" "$WORK/stderr" \
        || fail "no message on standard error with $variant game data"
    log_has "ERROR:The game data folder '.*gamedata/' is missing or empty" \
        || fail "no error in yorv.log with $variant game data"
done
echo "PASS: missing or empty game data is reported"
