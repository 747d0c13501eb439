#!/usr/bin/env bash
# A broken sounds.xml does not stop the game, and its error reaches yorv.log although the
# engine's log lines go only to the listeners after start-up.
. "$(dirname "$0")/lib.sh"
copy_bundle
grep -v "</sounds>" "$APP/gamedata/sounds.xml" > "$WORK/sounds.xml"
cp "$WORK/sounds.xml" "$APP/gamedata/sounds.xml"
start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered with a broken sounds.xml"
log_has "ERROR:XML 'sounds.xml' is malformed: .* (row [0-9]*, column [0-9]*)" \
    || fail "the broken sounds.xml left no error in yorv.log"
close_game
echo "PASS: a broken sounds.xml is reported in yorv.log"
