#!/usr/bin/env bash
# The road of a player through chapter 1's first two scenes, with real X input: a new game
# started from the main menu by clicks (the closed book, "New game", "Start") begins in
# "room" with the hero, a click on the floor
# walks the hero there, a click at the archway walks him into its exit and the curtain fades
# to "hall", where he enters at the spawn point for coming from the room; a click at the rim
# of the hall leads back to the room. A script asking for a scene that does not exist is
# logged and the game goes on. Closing the window ends the program with status 0.
. "$(dirname "$0")/lib.sh"
FIXTURE="$(cd "$(dirname "$0")/../data/bundle_room" && pwd)"
copy_bundle
cp -a "$FIXTURE/ruvpdata/." "$APP/ruvpdata/"


shot() { import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"; }

# changed A B X Y W H: true when the screenshots differ in the window's box (fractions 0..1).
changed() {
    local box
    box=$(awk -v w="$WIN_W" -v h="$WIN_H" -v x="$3" -v y="$4" -v bw="$5" -v bh="$6" \
        'BEGIN { printf "%dx%d+%d+%d", bw * w, bh * h, x * w + '"$WIN_X"', y * h + '"$WIN_Y"' }')
    convert "$WORK/$1.png" -crop "$box" +repage "$WORK/crop_a.png"
    convert "$WORK/$2.png" -crop "$box" +repage "$WORK/crop_b.png"
    local diff
    diff=$(compare -metric AE -fuzz 8% "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 | cut -d' ' -f1)
    echo "  pixels changed in $box between $1 and $2: $diff"
    [ "${diff%%.*}" -gt 50 ] 2>/dev/null
}

# Screen positions in the room under its fixed shot "overview" (fractions of the window): the
# hero's body where he stands at the start (positions_characters_hero), a free spot of the floor
# right of the table and the box his body takes there, and the floor before the archway in the
# left wall (room_archway), whose proximity trigger leads to the hall. Boxes: x y width height.
HERO_START_BOX="0.29 0.38 0.09 0.36"
FLOOR_X=0.80 FLOOR_Y=0.72
FLOOR_BOX="0.75 0.38 0.10 0.36"
ARCH_X=0.03 ARCH_Y=0.59

start_game
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_new_game_from_menu
wait_for 90 e2e_log "room scene.Enter from  hero in room" || fail "the menu's new game did not show 'room'"
# The curtain rises over a second after the load.
sleep 3
shot room_start

# A click on the floor in front of the table: the hero walks there.
click "$FLOOR_X" "$FLOOR_Y"
wait_for 10 e2e_log "hero character.Move" || fail "the click on the floor did not reach the hero's logic"
wait_for 30 e2e_log "hero character.Moved" || fail "the hero did not arrive"
log_has "'characters_hero' failed to perform action" && fail "the hero could not walk there"
sleep 1
shot room_walked
changed room_start room_walked $HERO_START_BOX || fail "the picture did not change where the hero stood"
changed room_start room_walked $FLOOR_BOX || fail "the picture did not change where the hero went"

# The fixture's hero logic asked for a scene that does not exist once he arrived: it is
# logged, and the game goes on.
wait_for 5 e2e_log "asked for nowhere" || fail "the script did not ask for the missing scene"
log_has "nowhere" || fail "the missing scene was not logged"

# A click at the archway: he walks into the exit and the curtain fades to the hall.
click "$ARCH_X" "$ARCH_Y"
wait_for 30 e2e_log "room scene.Leave to hall" || fail "the room was not left for the hall"
wait_for 30 e2e_log "hall scene.Enter from room hero in hall" || fail "the hall was not entered from the room"
sleep 3
shot hall
changed room_walked hall 0.1 0.1 0.8 0.8 || fail "the hall does not look different from the room"

# A click at the left rim of the hall: its border exit fades back to the room.
click 0.02 0.5
wait_for 30 e2e_log "hall scene.Leave to room" || fail "the hall's exit border did not lead back"
wait_for 30 e2e_log "room scene.Enter from hall hero in room" || fail "the room was not entered from the hall"
sleep 1
exited && fail "the program ended by itself"
# The only error is the one for the missing scene.
if grep -v "scene 'nowhere'" "$WORK/stderr" | grep -q "ERROR\|AddressSanitizer"; then fail "errors on stderr"; fi

close_game
echo "PASS: room, a walk, the archway to the hall, its exit border back, a missing scene, shutdown"
