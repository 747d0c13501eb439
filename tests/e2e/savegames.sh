#!/usr/bin/env bash
# Save games in the running game: the quick save is written on the "ruvo" command (sent as a
# script through the debug link, as a game author would), the hero then walks from the room
# into the hall with real clicks, and the quick load brings back the room as it was saved.
# With the autosave interval set to 10 seconds of played time, the autosave appears by itself
# once the game has been quiet for a few seconds. Closing the window ends with status 0.
. "$(dirname "$0")/lib.sh"
FIXTURE="$(cd "$(dirname "$0")/../data/bundle_room" && pwd)"
copy_bundle
cp -a "$FIXTURE/ruvpdata/." "$APP/ruvpdata/"
mkdir -p "$USERDIR"
sed 's#<autosave>[0-9]*</autosave>#<autosave>10</autosave>#' "$APP/config.xml" >"$USERDIR/config.xml"
grep -q "<autosave>10</autosave>" "$USERDIR/config.xml" || fail "the autosave interval could not be set"
SAVES="$USERDIR/savegames"

shot() { import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"; }
# differ A B: the number of pixels that differ between two screenshots of the window's middle.
differ() {
    local box="$((WIN_W * 8 / 10))x$((WIN_H * 8 / 10))+$((WIN_X + WIN_W / 10))+$((WIN_Y + WIN_H / 10))"
    convert "$WORK/$1.png" -crop "$box" +repage "$WORK/crop_a.png"
    convert "$WORK/$2.png" -crop "$box" +repage "$WORK/crop_b.png"
    compare -metric AE -fuzz 8% "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
wait_for 90 e2e_log "room scene.Enter from  hero in room" || fail "the chapter start did not show 'room'"
sleep 2
leave_the_menu
sleep 1
shot room

run_script "sendcmd('ruvo', 'quicksave')"
wait_for 30 test -s "$SAVES/_system.rsg" || fail "no quick save was written"
grep -q '<currentscene sceneid="room"' "$SAVES/_system.rsg" || fail "the quick save is not of the room"
head -c 40 "$SAVES/_system.rsg" | grep -q '^<savegame version="1.03">' || fail "the quick save has no version"

# The change: a click at the archway walks the hero into the hall.
click 0.03 0.59
wait_for 60 e2e_log "hall scene.Enter from room hero in hall" || fail "the hall was not entered"
sleep 3
shot hall

# The quick load shows the room again, without the scene's entry events.
entered=$(grep -c "e2e room scene.Enter" "$WORK/stderr")
run_script "sendcmd('ruvo', 'quickload')"
wait_for 30 log_has "LoadEntry" || fail "the quick load did not start"
# An autosave may have come while the hero was on his way; the one that counts comes next.
rm -f "$SAVES/_autosave.rsg"
sleep 4
shot loaded
[ "$(differ room loaded)" -lt "$(differ hall loaded)" ] ||
    fail "after the quick load the picture is not the room's (room: $(differ room loaded), hall: $(differ hall loaded))"
[ "$(grep -c "e2e room scene.Enter" "$WORK/stderr")" -eq "$entered" ] || fail "the load sent the room's scene events"

# The autosave comes by itself: 10 played seconds after the load, in a quiet moment.
wait_for 60 test -s "$SAVES/_autosave.rsg" || fail "no autosave appeared"
grep -q '<currentscene sceneid="room"' "$SAVES/_autosave.rsg" || fail "the autosave is not of the room"
if grep -v "nowhere" "$WORK/stderr" | grep -q "ERROR\|AddressSanitizer"; then fail "errors on stderr"; fi
close_game
echo "PASS: quick save, a walk into the hall, quick load back to the room, the autosave"
