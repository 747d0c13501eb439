#!/usr/bin/env bash
# The cauldron in the running game: its logic, told as a click on it in the hall would, starts
# the brewing game. Escape leaves the game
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
# The cauldron's view: the liquid left of the shelf, the shelf's paper right.
liquid_box() {
    awk -v w="$WIN_W" -v h="$WIN_H" -v p="$PANEL" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", (p - 0.02) * w, 0.8 * h, ox, oy + 0.1 * h }'
}
shelf_shown() {
    shot before
    local r
    r=$(convert "$WORK/before.png" -crop "$(awk -v w="$WIN_W" -v h="$WIN_H" -v p="$PANEL" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.1 * w, 0.05 * h, ox + (p + 0.05) * w, oy + 0.1 * h }')" +repage -format "%[fx:mean.r]" info:)
    awk -v r="$r" 'BEGIN { exit !(r > 0.6) }'
}
liquid_changed() {
    shot poured
    local n
    convert "$WORK/before.png" -crop "$(liquid_box)" +repage "$WORK/liquid_a.png"
    convert "$WORK/poured.png" -crop "$(liquid_box)" +repage "$WORK/liquid_b.png"
    n=$(compare -metric AE -fuzz 8% "$WORK/liquid_a.png" "$WORK/liquid_b.png" null: 2>&1 | cut -d' ' -f1)
    echo "pixels of the liquid changed by the drop: $n"
    [ "${n%%.*}" -gt 2000 ] 2>/dev/null
}
# poll N COMMAND...: up to N tries of a slow check (a screenshot each), a tenth of a second apart.
poll() { local n=$1 i; shift; for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.1; done; return 1; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
# Started through the cauldron's logic as a click on it in the hall would: a real click there
# is not reliable yet while chapter 1's opening still plays (clicks skip its steps instead).
run_script "sendcmd('poolmanager', 'SendToAsset', 'items_kessel', 'character.Interact', '')"
wait_for 30 started || fail "the cauldron's logic did not start the brewing game"
wait_for 30 step_seen 0 || fail "the brew did not reach its first step"

# Escape does not end the cauldron. The keys come before the drop below, so once the drop is
# logged the game has seen the Escape too.
xdotool key Escape
layout
poll 100 shelf_shown || fail "the cauldron's shelf did not show"
read -r IX IY <<<"$(px $(mushrooms))"
read -r DX DY <<<"$(px "$CX" 0.6)"
# A real drag: press on the mushrooms' shelf slot, release over the liquid.
for attempt in 1 2 3; do
    xdotool mousemove --sync "$IX" "$IY" sleep 0.3 click 1 mousemove --sync "$DX" "$DY" sleep 0.3 click 1
    wait_for 10 step_seen 1 && break
done
step_seen 1 || fail "the drop of the ghost mushrooms was not the recipe's first step"
ended && fail "Escape ended the cauldron"
poll 30 liquid_changed || fail "the drop did not change the liquid on the screen"

# Three presses of C (the cheat) end the game through the cauldron's logic, which notes the
# potion as brewed.
xdotool key --delay 100 c c c
wait_for 30 ended || fail "the cheat key did not end the cauldron"
run_script "e2e('potion: ' .. tostring(_globals.potion_brewed))"
wait_for 10 e2e_log "potion: true" || fail "the story did not hear '_cheat'"
grep -q "Minigame event 'wrong'" "$USERDIR/yorv.log" && fail "a step of the brew failed"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the cauldron starts through its logic, Escape does not end it, a drop colours the liquid, the cheat ends it"
