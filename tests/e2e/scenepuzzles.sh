#!/usr/bin/env bash
# The lockpick, the dance and the altar table in the running game, started the way the story
# starts them (the hero's logic hears "character.Interact", sent here through the debug link
# as a click would) and each won once with real input. The door's lock: the pick is dragged
# straight through both tumblers' holes in strokes of the mouse to the lock's far end; "win"
# opens the door. The dance: once the second pair of arrows has entered the hit zone both
# pairs are pressed, and the hero's last wave ends it with "win". The altar table: the buttons
# of the first pattern are clicked (the discs stand at home in a new game), the transition
# runs, a disc is turned and the buttons of the second pattern win. Every wait polls the log
# or the game's globals; one xdotool call chains the altar's clicks of a round.
. "$(dirname "$0")/lib.sh"
CLIENT="$BUILD_DIR/ruvo-debuglink"
[ -x "$CLIENT" ] || fail "the client $CLIENT is not built"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
lua() { "$CLIENT" --port "$PORT" exec "$1" >/dev/null 2>&1 || fail "the debug link did not run: $1"; }

(cd "$APP" && exec ./drelmo_demo --debug-link="$PORT" >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
leave_the_menu
sleep 2

# The lock lies over the middle of the room's picture; the pick's tip starts at its keyhole
# and follows the mouse's motion, one lock width per window width.
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_door')"
wait_for 30 log_has "Minigame 'mg_door_lock' starts" || fail "the hero's logic did not start the lockpick"
sleep 1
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
    xdotool mousemove --sync "$x0" "$y"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    # Without --sync: a pointer that cannot move further would keep xdotool waiting.
    # A few large steps: each xdotool call is slow on a busy machine.
    for i in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
    sleep 0.3
    xdotool mouseup 1
    # The way back to the keyhole must not reach the game in the frame of the release, or
    # it drags the pick back; a loaded machine draws few frames a second.
    sleep 1
done
wait_for 30 log_has "Minigame 'mg_door_lock' ended" || fail "the pick did not open the lock"
lua "e2e('door open: ' .. tostring(_globals.door_open))"
wait_for 10 e2e_log "door open: true" || fail "the door did not open after 'win'"

# The first pair falls at once, the second a second later; each stays inside the zone from
# the moment the dance logs its entry until 30 s later in the game's time, and the hero waves
# six times (9 s). The second key of a pair goes down while the first is held.
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_coins')"
wait_for 30 log_has "Minigame 'mg_dance' starts" || fail "the hero's logic did not start the dance"
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) "$y"
wait_for 60 log_has "Dance step 2 enters the hit zone" || fail "the dance's second pair did not reach the hit zone"
xdotool keydown --delay 120 Left keydown Right keyup Left keyup Right keydown Up keydown Down keyup Up keyup Down
wait_for 60 log_has "Minigame 'mg_dance' ended" || fail "the dance did not end"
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
# No --sync: a pointer the game holds would keep xdotool waiting.
click_at() { echo "mousemove $(at "$1" "$2") sleep 0.3 click 1 sleep 0.2"; }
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
altar_in_part() { altar_state; [ "$GAMESTATE" = "$1" ]; }
# set_pattern BUTTONS EXTRA TEST...: clicks the buttons that are still off (and EXTRA, xdotool
# commands, the first time) in one call until TEST holds; a click lost to a slow frame is
# made again in the next round.
set_pattern() {
    local want=$1 extra=$2 round cmds b
    shift 2
    for round in 1 2 3; do
        altar_state
        cmds=""
        [ "$round" -eq 1 ] && cmds=$extra
        for b in $want; do
            case $ON in *,$b,*) ;; *) cmds="$cmds $(button_at "$b")" ;; esac
        done
        [ -n "$cmds" ] && xdotool $cmds
        wait_for 20 "$@" && return 0
    done
    return 1
}
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_candle')"
wait_for 30 log_has "Minigame 'mg_altar' starts" || fail "the hero's logic did not start the altar table"
wait_for 60 log_has "altar_bg.png" || fail "the altar table's scene did not load"
set_pattern "2 5 7 9 10" "" altar_in_part 2 ||
    fail "the first pattern did not lead through the transition"
# In the second part a click on a disc turns all three.
set_pattern "4 5 7 8 10" "$(click_at 512 134)" log_has "Minigame 'mg_altar' ended" ||
    fail "the second pattern did not win the altar table"
lua "e2e('altar solved: ' .. tostring(_globals.altar_solved) .. ' wheels ' .. tostring(_globals.mg_table_wheels))"
wait_for 10 e2e_log "altar solved: true wheels 1" || fail "the story did not hear 'win' or the disc did not turn ($(grep 'e2e altar' "$WORK/stderr" | tail -n 2))"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the lockpick opens the door, the dance and the altar table are won, all with real input"
