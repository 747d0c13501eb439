#!/usr/bin/env bash
# The lockpick, the dance and the altar table in the running game, started the way the story
# starts them (the hero's logic hears "character.Interact", sent here through the debug link
# as a click would) and each won once with real input. Chapter 1's opening is ended first: it
# plays from the game's start, moves the camera and fades, and while it runs the altar table
# takes clicks only to skip its steps. The door's lock: the pick is dragged straight through
# both tumblers' holes in strokes of the mouse to the lock's far end; "win" opens the door.
# The dance: once the second pair of arrows has entered the hit zone both pairs are pressed,
# and the hero's last wave ends it with "win". The altar table: the buttons of the first
# pattern are clicked (the discs stand at home in a new game), the transition runs, a disc is
# turned and the buttons of the second pattern win. Input goes to the game one step a frame
# (each step waits for an answer of the debug link, given in the game's frame loop); every
# other wait polls the log or the game's globals.
. "$(dirname "$0")/lib.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening

# The lock lies over the middle of the room's picture, which the hero's logic shows whole (the
# room's overview shot); a press anywhere on the lock takes the pick, whose tip starts at the
# keyhole and follows the mouse's motion, one lock width per window width.
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_door')"
wait_for 30 log_has "Minigame 'mg_door_lock' starts" || fail "the hero's logic did not start the lockpick"
y=$((WIN_Y + WIN_H / 2))
x0=$((WIN_X + WIN_W / 2))
# Strokes stay on the screen, which may be narrower than the window.
eval "$(xdotool getdisplaygeometry --shell)"
room=$((WIDTH - 8 - x0))
stroke=$((WIN_W * 35 / 100))
[ "$stroke" -gt "$room" ] && stroke=$room
step=$((stroke / 8))
[ "$step" -ge 1 ] || fail "no room on the screen to drag the pick"
for n in $(seq 1 12); do
    log_has "Minigame 'mg_door_lock' ended" && break
    # No --sync: it waits for ever when the pointer is at the point already.
    xdotool mousemove "$x0" "$y"
    next_frame
    xdotool mousedown 1
    next_frame
    # Without --sync: a pointer that cannot move further would keep xdotool waiting.
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove_relative -- "$step" 0
        next_frame
    done
    # The way back to the keyhole comes after the release, or it would drag the pick back.
    xdotool mouseup 1
    next_frame
done
wait_for 30 log_has "Minigame 'mg_door_lock' ended" || fail "the pick did not open the lock"
lua "e2e('door open: ' .. tostring(_globals.door_open))"
wait_for 10 e2e_log "door open: true" || fail "the door did not open after 'win'"

# The first pair falls at once, the second a second later; each stays inside the zone from
# the moment the dance logs its entry until 30 s later in the game's time, and the hero waves
# twelve times (18 s): the pairs must be pressed before his last wave ends. The second key of a
# pair goes down while the first is held.
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_coins')"
wait_for 30 log_has "Minigame 'mg_dance' starts" || fail "the hero's logic did not start the dance"
xdotool mousemove $((WIN_X + WIN_W / 2)) "$y"
wait_for 60 log_has "Dance step 2 enters the hit zone" || fail "the dance's second pair did not reach the hit zone"
xdotool keydown --delay 120 Left keydown Right keyup Left keyup Right keydown Up keydown Down keyup Up keyup Down
wait_for 120 log_has "Minigame 'mg_dance' ended" || fail "the dance did not end"
lua "e2e('danced: ' .. tostring(_globals.coins_danced) .. ' ' .. tostring(_globals.mg_dance_steps))"
wait_for 10 e2e_log "danced: win 1" || fail "the dance did not end with 'win' ($(grep 'e2e danced' "$WORK/stderr"))"
log_has "Minigame/Tanzen" && fail "the dance's overlay is missing"

# The altar table, behind the candle. The layout's camera shows the whole backdrop picture
# (1024 x 768) at the window's full height, centred: picture pixel (px, py) lies at
# (W/2 + (px - 512) s, H/2 + (py - 384) s), s = H / 768. Buttons 1-5 stand at px 127, 6-10
# at 897, each column from py 141 down in steps of 121.5; the outer disc lies 250 px above
# the table's centre, beyond the middle one.
at() { awk -v px="$1" -v py="$2" -v x="$WIN_X" -v y="$WIN_Y" -v w="$WIN_W" -v h="$WIN_H" \
    'BEGIN { s = h / 768; printf "%d %d", x + w / 2 + (px - 512) * s, y + h / 2 + (py - 384) * s }'; }
# click_at PX PY: a press and release there, each reaching the game in a frame of its own.
click_at() {
    xdotool mousemove $(at "$1" "$2")
    next_frame
    xdotool click 1
    next_frame
}
button_at() {
    local px=127
    [ "$1" -gt 5 ] && px=897
    click_at "$px" "$(awk -v b="$1" 'BEGIN { printf "%d", 141 + ((b - 1) % 5) * 121.5 }')"
}
# altar_state: reads the table's globals into GAMESTATE, WHEELS and ON (",2,5," for buttons 2
# and 5 on).
query=0
altar_state() {
    query=$((query + 1))
    lua "local on = ',' for i = 1, 10 do if _globals['mg_table_knopf_' .. i] then on = on .. i .. ',' end end e2e('altar $query ' .. tostring(_globals.mg_table_gamestate or 0) .. ' ' .. tostring(_globals.mg_table_wheels or 0) .. ' ' .. on)"
    wait_for 10 e2e_log "altar $query " || fail "the altar table's globals could not be read"
    set -- $(grep -F "e2e altar $query " "$WORK/stderr" | tail -n 1)
    GAMESTATE=$4 WHEELS=$5 ON=$6
}
# set_pattern PART BUTTONS: switches the buttons on, one click a frame, in the part PART. A
# click the game did not take (its scene was not shown yet) is made again after a look at the
# globals; a button that is on already is never clicked, as a click switches it off. Done
# when all are on, or when the puzzle has left the part (the right pattern moves it on).
set_pattern() {
    local part=$1 b missing round
    for round in 1 2 3 4 5 6; do
        altar_state
        [ "$GAMESTATE" = "$part" ] || return 0
        missing=""
        for b in $2; do
            case $ON in *,$b,*) ;; *) missing="$missing $b" ;; esac
        done
        [ -n "$missing" ] || return 0
        for b in $missing; do button_at "$b"; done
    done
    fail "the altar's buttons $2 did not all switch on in part $part ($ON)"
}
in_part() { altar_state; [ "$GAMESTATE" = "$1" ]; }
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_candle')"
wait_for 30 log_has "Minigame 'mg_altar' starts" || fail "the hero's logic did not start the altar table"
wait_for 60 log_has "altar_bg.png" || fail "the altar table's scene did not load"
set_pattern 0 "2 5 7 9 10"
wait_for 120 in_part 2 || fail "the first pattern did not lead through the transition (part $GAMESTATE, buttons $ON)"
# In the second part a click on a disc turns all three.
for tries in 1 2 3 4 5; do
    altar_state
    [ "$WHEELS" = 1 ] && break
    click_at 512 134
done
[ "$WHEELS" = 1 ] || fail "a click on the outer disc did not turn the discs"
# The last of them wins, and the story stops the game.
set_pattern 2 "4 5 7 8 10"
wait_for 30 log_has "Minigame 'mg_altar' ended" || fail "the second pattern did not win the altar table ($ON)"
lua "e2e('altar solved: ' .. tostring(_globals.altar_solved) .. ' wheels ' .. tostring(_globals.mg_table_wheels))"
wait_for 10 e2e_log "altar solved: true wheels 1" || fail "the story did not hear 'win' ($(grep 'e2e altar' "$WORK/stderr" | tail -n 2))"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the lockpick opens the door, the dance and the altar table are won, all with real input"
