#!/usr/bin/env bash
# The cauldron in the running game: the cauldron's logic hears "character.Interact" (sent
# through the debug link, as a click would) and starts the brewing game. A real drag of the
# ghost mushrooms into the liquid pours smoke and a wave there (screenshots), and stirring
# with the mouse turns the liquid green (the recipe's first step). Escape leaves the game
# running; the cheat key ends it through the story. (The whole recipe is played through in
# the unit tests: on a software renderer its timed steps take minutes of frames.)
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
MUSHROOMS="0.105 0.18033331"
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

# Escape does not end the cauldron: it has no keys of its own. Three presses of C (the cheat)
# end it through the cauldron's logic, which notes the potion as brewed.
xdotool key Escape
sleep 2
log_has "Minigame 'minigames_kopftopf' ended" && fail "Escape ended the cauldron"
xdotool key c; sleep 0.2; xdotool key c; sleep 0.2; xdotool key c
wait_for 30 log_has "Minigame 'minigames_kopftopf' ended" || fail "the cheat key did not end the cauldron"
lua "e2e('potion: ' .. tostring(_globals.potion_brewed))"
wait_for 10 e2e_log "potion: true" || fail "the story did not hear '_cheat'"
grep -q "Minigame event 'wrong'" "$USERDIR/yorv.log" && fail "a step of the brew failed"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the cauldron starts from the story, a drop pours, stirring colours the liquid, the cheat ends it"
