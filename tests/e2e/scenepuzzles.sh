#!/usr/bin/env bash
# The altar table, the dance and the door's lockpick in the running game, each started the way
# a player does and won with real input by its player (tests/e2e/play/): a click on the candle
# in the room (found by its flame's colour) starts the altar table, a click on the coins in the
# inventory bar the dance, a click on the door the lockpick (in a second run of the game).
# Chapter 1 is started and its opening ended through the debug link; after each game the story's
# state is read through the link: the altar solved with its discs turned once, the coins danced
# for, the door open.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/altar.sh"
. "$(dirname "$0")/play/dance.sh"
. "$(dirname "$0")/play/doorlock.sh"
. "$(dirname "$0")/play/pb_support.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }
PLAY_SHOTS=${PLAY_SHOTS:-$WORK/shots}
query=0
# story EXPRESSION EXPECTED: the value of a Lua expression in the game, as text.
story() {
    query=$((query + 1))
    lua "e2e('story $query ' .. tostring($1))"
    wait_for 10 e2e_log "story $query " || fail "the game's globals could not be read"
    grep -qx "e2e story $query $2" "$WORK/stderr" ||
        fail "$1 is '$(grep "^e2e story $query " "$WORK/stderr" | sed "s/^e2e story $query //")', not '$2'"
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening
settle

begin=$SECONDS
play_altar
echo "play_altar took $((SECONDS - begin)) s"
story "_globals.altar_solved" true
story "_globals.mg_table_wheels" 1
play_shot after-altar

begin=$SECONDS
play_dance
echo "play_dance took $((SECONDS - begin)) s"
story "_globals.coins_danced" win
story "_globals.mg_dance_steps" 1
log_has "Minigame/Tanzen" && fail "the dance's overlay is missing"

# Once a scene game (the altar table) has ended, clicks on the room's things start nothing any
# more: the lockpick is played in a second run of the game, straight after the opening.
close_game
rm -f "$USERDIR/yorv.log"
start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered the second time"
start_chapter_by_link
leave_the_menu
end_the_opening
settle
begin=$SECONDS
# The opening leaves the room in its overview shot, where the door is not where the lockpick's
# player looks for it by default.
wait_for 30 find_door || fail "the door is not to be seen"
play_doorlock "$DOOR_X" "$DOOR_Y"
echo "play_doorlock took $((SECONDS - begin)) s"
story "_globals.door_open" true
play_shot after-doorlock


close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the altar table, the dance and the lockpick start from the story and are won with real input"
