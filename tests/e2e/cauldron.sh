#!/usr/bin/env bash
# The cauldron in the running game: in the hall (reached by script) a real click on the
# cauldron starts the brewing game through the cauldron's logic. Escape leaves the game
# running (the cauldron has no keys of its own); a real drag of the ghost mushrooms into the
# liquid is the recipe's first step and changes the liquid's colour (screenshots); the cheat
# key ends the game through the story. (The whole recipe is played through in the unit tests.)
# Every wait is for something the game shows or logs, never for a span of time.
. "$(dirname "$0")/lib.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
# CAULDRON_SHOTS=<folder> keeps the screenshots for a look after the run.
shot() {
    import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"
    if [ -n "${CAULDRON_SHOTS:-}" ]; then mkdir -p "$CAULDRON_SHOTS" && cp "$WORK/$1.png" "$CAULDRON_SHOTS/"; fi
}
step_seen() { grep -q "Cauldron step $1\b" "$USERDIR/yorv.log"; }
started() { log_has "Minigame 'minigames_kopftopf' starts"; }
ended() { log_has "Minigame 'minigames_kopftopf' ended"; }

# The brew in the hall's picture is the only strongly blue spot there: its centre on the
# screen (KX, KY), found on a quarter-size screenshot.
cauldron_seen() {
    shot hall
    local box
    box=$(convert "$WORK/hall.png" -scale 25% -fx '(b - r > 0.25 && b > 1.4 * g) ? 1 : 0' \
        -format '%@' info: 2>/dev/null) || return 1
    # WxH+X+Y of the blue pixels; an empty picture trims to 1x1+0+0 or to nothing.
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    [ "${BASH_REMATCH[1]}" -ge 3 ] && [ "${BASH_REMATCH[2]}" -ge 2 ] || return 1
    KX=$(( (BASH_REMATCH[3] * 2 + BASH_REMATCH[1]) * 2 ))
    KY=$(( (BASH_REMATCH[4] * 2 + BASH_REMATCH[2]) * 2 ))
}
# show_hall: asks for the hall's fixed overview (the scene's own shot follows the hero) and
# looks for the cauldron.
show_hall() {
    run_script "sendcmd('camera', 'ActivateShot', 'overview')"
    cauldron_seen
}

# Layout of the cauldron screen for the window's aspect (as the game computes it).
layout() {
    read -r M PANEL CX <<<"$(awk -v w="$WIN_W" -v h="$WIN_H" 'BEGIN {
        a = w / h; m = a / 1.3333334; p = (a > 1.6) ? 0.5 * (1 - 1.6 / a) : 0
        printf "%f %f %f", m, 1 - p - 0.25 / m, 0.5 - 0.1275 / m }')"
}
# px X Y: screen pixels of a point given in fractions of the window.
px() { awk -v x="$1" -v y="$2" -v w="$WIN_W" -v h="$WIN_H" -v ox="$WIN_X" -v oy="$WIN_Y" \
    'BEGIN { printf "%d %d", ox + x * w, oy + y * h }'; }
# The ghost mushrooms' shelf slot (x in 4:3 units, y relative to the shelf).
mushrooms() { awk -v p="$PANEL" -v m="$M" 'BEGIN { printf "%f %f", p + 0.105 / m, 0.333 + 0.18033331 }'; }
# liquid_changed: the screen now differs from "before" in the cauldron's middle.
liquid_box() {
    awk -v w="$WIN_W" -v h="$WIN_H" -v cx="$CX" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.16 * w, 0.16 * h, ox + (cx - 0.08) * w, oy + 0.42 * h }'
}
mean_of() { convert "$WORK/$1.png" -crop "$(liquid_box)" +repage -format "%[fx:mean.$2]" info:; }
liquid_changed() {
    shot poured
    local n
    n=$(compare -metric AE -fuzz 8% <(convert "$WORK/before.png" -crop "$(liquid_box)" +repage png:-) \
        <(convert "$WORK/poured.png" -crop "$(liquid_box)" +repage png:-) null: 2>&1 | cut -d' ' -f1)
    [ "${n%%.*}" -gt 500 ] 2>/dev/null
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
leave_the_menu
run_script "sendcmd('scenemanager', 'GoToScene', 'hall')"
wait_for 60 show_hall || fail "the cauldron does not show in the hall"
echo "the cauldron shows at $KX,$KY"

# A real click on the cauldron: its logic starts the brewing game. The game sees what is under
# the mouse once a frame, so a click that came before that frame is tried again.
xdotool mousemove --sync "$KX" "$KY"
for attempt in 1 2 3 4 5; do
    xdotool click 1
    wait_for 10 started && break
done
started || fail "a click on the cauldron did not start the brewing game"
log_has "'use' :: 'items_kessel'" || fail "the game did not start through the cauldron's use"
wait_for 30 step_seen 0 || fail "the brew did not reach its first step"

# Escape does not end the cauldron. The keys come before the drop below, so once the drop is
# logged the game has seen the Escape too.
xdotool key Escape
layout
shot before
read -r IX IY <<<"$(px $(mushrooms))"
read -r DX DY <<<"$(px "$CX" 0.6)"
# A real drag: press on the mushrooms' shelf slot, release over the liquid.
for attempt in 1 2 3; do
    xdotool mousemove --sync "$IX" "$IY" sleep 0.3 click 1 mousemove --sync "$DX" "$DY" sleep 0.3 click 1
    wait_for 10 step_seen 1 && break
done
step_seen 1 || fail "the drop of the ghost mushrooms was not the recipe's first step"
ended && fail "Escape ended the cauldron"
wait_for 30 liquid_changed || fail "the drop did not change the liquid on the screen"
b0=$(mean_of before blue); g0=$(mean_of before green); b1=$(mean_of poured blue); g1=$(mean_of poured green)
echo "liquid before: green $g0 blue $b0; after the drop: green $g1 blue $b1"

# Three presses of C (the cheat) end the game through the cauldron's logic, which notes the
# potion as brewed.
xdotool key --delay 100 c c c
wait_for 30 ended || fail "the cheat key did not end the cauldron"
run_script "e2e('potion: ' .. tostring(_globals.potion_brewed))"
wait_for 10 e2e_log "potion: true" || fail "the story did not hear '_cheat'"
grep -q "Minigame event 'wrong'" "$USERDIR/yorv.log" && fail "a step of the brew failed"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: a click in the hall starts the cauldron, Escape does not end it, a drop colours the liquid, the cheat ends it"
