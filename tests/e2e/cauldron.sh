#!/usr/bin/env bash
# The cauldron in the running game: the cauldron's logic hears "character.Interact" (sent
# through the debug link, as a click would) and starts the brewing game. A real drag of the
# ghost mushrooms into the liquid pours smoke and a wave there (screenshots), stirring turns
# the liquid green, and the whole recipe played with the mouse ends in "right": the story
# stops the game and notes the potion. A second start shows that Escape leaves the game
# running (it has no keys of its own) and that the cheat key ends it through the story.
. "$(dirname "$0")/lib.sh"
CLIENT="$BUILD_DIR/ruvo-debuglink"
[ -x "$CLIENT" ] || fail "the client $CLIENT is not built"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
lua() { "$CLIENT" --port "$PORT" exec "$1" >/dev/null 2>&1 || fail "the debug link did not run: $1"; }
# CAULDRON_SHOTS=<folder> keeps the screenshots for a look after the run.
shot() {
    import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"
    if [ -n "${CAULDRON_SHOTS:-}" ]; then mkdir -p "$CAULDRON_SHOTS" && cp "$WORK/$1.png" "$CAULDRON_SHOTS/"; fi
}
step_seen() { grep -q "Cauldron step $1\b" "$USERDIR/yorv.log"; }
wait_step() { wait_for "${2:-60}" step_seen "$1" || fail "the brew did not reach step $1"; }

(cd "$APP" && exec ./drelmo_demo --debug-link="$PORT" >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
leave_the_menu
sleep 2

# Layout of the cauldron screen for the window's aspect (as the game computes it).
read -r M PANEL CX <<<"$(awk -v w="$WIN_W" -v h="$WIN_H" 'BEGIN {
    a = w / h; m = a / 1.3333334; p = (a > 1.6) ? 0.5 * (1 - 1.6 / a) : 0
    printf "%f %f %f", m, 1 - p - 0.25 / m, 0.5 - 0.1275 / m }')"
CY=0.5
# icon X Y: the shelf slot's centre (x in 4:3 units, y relative to the shelf).
icon_at() { awk -v px="$PANEL" -v m="$M" -v x="$1" -v y="$2" 'BEGIN { printf "%f %f", px + x / m, 0.333 + y }'; }
# The drop lands straight below the centre, in sector 4, where the next stirring goes on from.
drop() { sleep 0.5; click $(icon_at "$1" "$2"); sleep 0.5; click "$CX" 0.6; sleep 0.5; SECTOR=4; }
MUSHROOMS="0.105 0.18033331"; SLIME="0.145 0.559"; CHEESE="0.092 0.31366664"; HORN="0.2025 0.447"
WORMS="0.181 0.12233331"; MAGGOTS="0.194 0.31366664"; MINT="0.097 0.423"
# stir BY COUNT [PAUSE]: COUNT mouse moves over the sectors, BY sectors a move (+ clockwise on
# screen), on a wide circle (the wider, the more a sector turns the liquid). The game hears one
# mouse position a frame, so a move waits about a frame.
SECTOR=4
stir() {
    local i
    for ((i = 0; i < $2; i++)); do
        SECTOR=$(( (SECTOR + $1 + 8) % 8 ))
        read -r px py <<<"$(awk -v s="$SECTOR" -v cx="$CX" -v cy="$CY" -v w="$WIN_W" -v h="$WIN_H" \
            -v ox="$WIN_X" -v oy="$WIN_Y" 'BEGIN { t = (s + 0.5) * 3.14159265 / 4
            printf "%d %d", ox + (cx + 0.24 * sin(t)) * w, oy + (cy - 0.3 * cos(t)) * h }')"
        xdotool mousemove "$px" "$py"
        sleep "${3:-0.25}"
    done
}
# The game clock of the minigames: faster for the waits, slower where the swirl must build up.
clock() { lua "sendcmd('gametime', 'SetTimeFlow', 'minigame', $1) sendcmd('gametime', 'SetMaxCap', 'minigame', 0.5)"; }
stir_until() {
    local n=0
    while ! step_seen "$2"; do
        [ $n -lt 60 ] || fail "stirring did not reach step $2"
        stir "$1" 8 "${3:-0.25}"; n=$((n + 1))
    done
}
# mean_of SHOT CHANNEL: the channel's mean (0..1) over the cauldron's middle.
mean_of() {
    local box
    box=$(awk -v w="$WIN_W" -v h="$WIN_H" -v cx="$CX" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.16 * w, 0.16 * h, ox + (cx - 0.08) * w, oy + 0.42 * h }')
    convert "$WORK/$1.png" -crop "$box" +repage -format "%[fx:mean.$2]" info:
}

lua "sendcmd('poolmanager', 'SendToAsset', 'items_kessel', 'character.Interact', '')"
wait_for 30 log_has "Minigame 'minigames_kopftopf' starts" || fail "the cauldron's logic did not start the game"
wait_step -1 30
wait_step 0 30
sleep 0.5
shot before
drop $MUSHROOMS
shot dropped
wait_step 1 10
shot poured
poured=$(compare -metric AE -fuzz 8% "$WORK/before.png" "$WORK/poured.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels changed by the drop: $poured"
[ "${poured%%.*}" -gt 200 ] 2>/dev/null || fail "the drop changed nothing on the screen"

stir_until 1 2
sleep 1.5
shot green
b0=$(mean_of before blue); g0=$(mean_of before green); b1=$(mean_of green blue); g1=$(mean_of green green)
echo "liquid before: green $g0 blue $b0; after stirring: green $g1 blue $b1"
awk -v a="$b0" -v b="$b1" 'BEGIN { exit !(b < a - 0.05) }' || fail "the liquid did not lose its blue when it turned green"

clock 3
wait_step 3 30
clock 1
drop $SLIME
wait_step 4 10
stir_until -1 7
drop $CHEESE
clock 3
wait_step 9 30
# Fast for the game: on a slow clock the swirl builds up until it is strong enough.
clock 0.1
stir_until 1 10
clock 3
wait_step 11 30
clock 1
drop $HORN
clock 3
wait_step 19 60
clock 1
wait_step 20 10
drop $WORMS
wait_step 21 10
drop $MAGGOTS
wait_step 22 10
stir_until 1 23
stir_until -1 24
stir_until 1 25
drop $MINT
wait_step 26 10
stir_until 1 27
clock 3
wait_step 28 30
clock 1
click 0.5 0.5
wait_for 30 log_has "Minigame 'minigames_kopftopf' ended" || fail "the finished brew did not end the game"
lua "e2e('potion: ' .. tostring(_globals.potion_brewed))"
wait_for 10 e2e_log "potion: true" || fail "the story did not hear 'right'"
grep -q "Minigame event 'wrong'" "$USERDIR/yorv.log" && fail "a step of the played recipe failed"

# A second start: Escape does not end the cauldron; three presses of C (the cheat) do, through
# the cauldron's logic, which has brewed its potion by now and so only stops the game.
lua "sendcmd('game', 'StartMinigame', 'items_kessel', 'kopftopf')"
wait_for 30 eval '[ "$(grep -c "Minigame '"'"'minigames_kopftopf'"'"' starts" "$USERDIR/yorv.log")" -ge 2 ]' \
    || fail "the cauldron did not start a second time"
sleep 1
xdotool key Escape
sleep 1
[ "$(grep -c "Minigame 'minigames_kopftopf' ended" "$USERDIR/yorv.log")" -eq 1 ] || fail "Escape ended the cauldron"
xdotool key c; sleep 0.2; xdotool key c; sleep 0.2; xdotool key c
wait_for 30 eval '[ "$(grep -c "Minigame '"'"'minigames_kopftopf'"'"' ended" "$USERDIR/yorv.log")" -ge 2 ]' \
    || fail "the cheat key did not end the cauldron"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the cauldron starts from the story, a drop pours, stirring colours the liquid and the recipe wins"
