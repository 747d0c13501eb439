#!/usr/bin/env bash
# The cauldron in the running game, from a click on it in the hall to a finished brew, all with
# real input. Escape leaves the game running (the cauldron has no keys of its own); a drag of
# the ghost mushrooms into the liquid is the recipe's first step, and stirring it turns the
# light blue liquid green on the screen (screenshots); then every ingredient is dragged in at
# its step and the liquid is stirred with the mouse as each step asks, until a click on the
# finished brew makes the cauldron's logic end the game with the potion brewed.
#
# The recipe is judged per frame, so the stirring is tied to the game's frames, not to the
# wall clock: after each move of the mouse the script waits for an answer of the debug link,
# which the game gives in a later frame. Each move thus reaches the game in a frame of its
# own, whatever the machine's speed. Where a step needs the liquid to spin fast within a few
# seconds, the game's clock is held while the mouse spins it. Every other wait is for a line
# of the game's log.
. "$(dirname "$0")/lib.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
# CAULDRON_SHOTS=<folder> keeps the screenshots for a look after the run.
shot() {
    import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"
    if [ -n "${CAULDRON_SHOTS:-}" ]; then mkdir -p "$CAULDRON_SHOTS" && cp "$WORK/$1.png" "$CAULDRON_SHOTS/"; fi
}
step_seen() { grep -q "Cauldron step $1\$" "$USERDIR/yorv.log"; }
started() { log_has "Minigame 'minigames_kopftopf' starts"; }
ended() { log_has "Minigame 'minigames_kopftopf' ended"; }
# A step failed: the cauldron's logic heard "wrong" and ended the game.
failed_step() {
    run_script "e2e('wrong steps: ' .. tostring(_globals.potion_wrong))"
    fail "$1 ($(grep 'e2e wrong steps' "$WORK/stderr" | tail -n 1); last step: $(grep 'Cauldron step' "$USERDIR/yorv.log" | tail -n 1))"
}
# wait_step N WHAT: waits for the recipe's step N; an ended game is a failed step.
wait_step() {
    echo "[$SECONDS s] waiting for step $1"
    local i
    for ((i = 0; i < 900; i++)); do
        step_seen "$1" && return 0
        ended && failed_step "the game ended before step $1 ($2)"
        sleep 0.1
    done
    fail "the brew did not reach step $1 ($2)"
}

# Layout of the cauldron screen for the window's aspect (as the game computes it): M, the
# shelf's left edge PANEL (x), the cauldron's centre CX (x; its y is 0.5).
layout() {
    read -r A M PANEL CX <<<"$(awk -v w="$WIN_W" -v h="$WIN_H" 'BEGIN {
        a = w / h; m = a / 1.3333334; p = (a > 1.6) ? 0.5 * (1 - 1.6 / a) : 0
        printf "%f %f %f %f", a, m, 1 - p - 0.25 / m, 0.5 - 0.1275 / m }')"
}
# px X Y: screen pixels of a point given in fractions of the window.
px() { awk -v x="$1" -v y="$2" -v w="$WIN_W" -v h="$WIN_H" -v ox="$WIN_X" -v oy="$WIN_Y" \
    'BEGIN { printf "%d %d", ox + x * w, oy + y * h }'; }
# icon N: the centre of the N-th shelf slot (x in 4:3 units, y relative to the shelf), in pixels.
icon() {
    local slot
    case $1 in
    1) slot="0.105 0.18033331" ;;   # ghost mushrooms
    2) slot="0.145 0.559" ;;        # mould slime extract
    3) slot="0.2025 0.447" ;;       # stag beetle horn powder
    4) slot="0.097 0.423" ;;        # peppermint
    5) slot="0.194 0.31366664" ;;   # asthmatic bacon maggots
    6) slot="0.181 0.12233331" ;;   # bone worms
    7) slot="0.092 0.31366664" ;;   # sweat cheese
    esac
    px $(awk -v p="$PANEL" -v m="$M" -v s="$slot" 'BEGIN { split(s, v, " "); printf "%f %f", p + v[1] / m, 0.333 + v[2] }')
}
# sector_point K: a point of stirring sector K (0 right of straight up, counted clockwise), in
# pixels: on a circle near the cauldron's rim (0.37 of the 0.4 it measures across the aspect),
# where a turn of the mouse turns the liquid fastest.
sector_point() {
    px $(awk -v k="$1" -v cx="$CX" -v a="$A" 'BEGIN { t = (k + 0.5) * 3.14159265 / 4
        printf "%f %f", cx + 0.37 * sin(t) / a, 0.5 - 0.37 * cos(t) }')
}
shelf_shown() {
    shot shelf
    local r
    r=$(convert "$WORK/shelf.png" -crop "$(awk -v w="$WIN_W" -v h="$WIN_H" -v p="$PANEL" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.1 * w, 0.05 * h, ox + (p + 0.05) * w, oy + 0.1 * h }')" +repage -format "%[fx:mean.r]" info:)
    awk -v r="$r" 'BEGIN { exit !(r > 0.6) }'
}
# liquid_colour NAME: a screenshot NAME; sets LIQUID to the mean "red green blue" of a patch
# of the liquid above the cauldron's centre, inside the stirrer's path and above the pot's rim.
liquid_colour() {
    shot "$1"
    LIQUID=$(convert "$WORK/$1.png" -crop "$(awk -v w="$WIN_W" -v h="$WIN_H" -v cx="$CX" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.12 * w, 0.08 * h, ox + (cx - 0.06) * w, oy + 0.36 * h }')" +repage \
        -format "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]" info:)
}
# The liquid starts light blue; its first change of colour makes it green.
liquid_blue() { liquid_colour blue; awk -v c="$LIQUID" 'BEGIN { split(c, v, " "); exit !(v[3] > 0.3 && v[3] > 0.8 * v[2]) }'; }
liquid_green() { liquid_colour green; awk -v c="$LIQUID" 'BEGIN { split(c, v, " "); exit !(v[2] > 0.2 && v[2] > 2 * v[3]) }'; }
# poll N COMMAND...: up to N tries of a slow check (a screenshot each), a tenth of a second apart.
poll() { local n=$1 i; shift; for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.1; done; return 1; }

clock() { "$CLIENT" --port "$PORT" --wait 0 time "$1" >/dev/null 2>&1 || fail "the debug link did not take 'time $1'"; }
# No --sync: it waits for ever when the pointer is at the point already.
move_to() { xdotool mousemove "$1" "$2"; next_frame; }

# The stirrer rests in sector SECTOR on the circle; drops land there too.
SECTOR=0
rest_in_liquid() { move_to $(sector_point "$SECTOR"); }
# drop N STEP: drags the N-th ingredient into the liquid (a release over the shelf slot picks
# it up, a release over the liquid drops it, at the stirrer) and waits for the step it leads to.
drop() {
    move_to $(icon "$1")
    xdotool click 1
    next_frame
    rest_in_liquid
    xdotool click 1
    wait_step "$2" "the drop of ingredient $1"
}
# stir DIRECTION STEP [CAREFUL]: turns the liquid, two sectors a frame (DIRECTION 1 clockwise,
# -1 counter-clockwise), until the recipe reaches STEP. CAREFUL waits a second frame after each
# move, so no move goes past the step (steps that count the stirring fail on a run the wrong way).
stir() {
    echo "[$SECONDS s] stirring ($1) to step $2"
    local i
    for ((i = 0; i < 400; i++)); do
        step_seen "$2" && return 0
        ended && failed_step "the game ended while stirring towards step $2"
        SECTOR=$(((SECTOR + 2 * $1 + 8) % 8))
        move_to $(sector_point "$SECTOR")
        [ -n "${3:-}" ] && next_frame
    done
    step_seen "$2" || fail "stirring did not bring the brew to step $2"
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
# Chapter 1's opening moves the camera and takes clicks to skip its steps: it is ended first,
# and the cauldron is clicked in the hall's overview shot.
end_the_opening
run_script "sendcmd('scenemanager', 'GoToScene', 'hall')"
wait_for 60 log_has "hall_bg.png" || fail "the hall was not loaded"
run_script "e2e('scene ' .. tostring(sendcmd('game', 'GetCurrentSceneName')))"
wait_for 30 e2e_log "scene hall" || fail "the hall is not the current scene"
# The pot stands right of the statue, in front of it. The hall's own start picks a shot that
# follows the hero, and a click while the hall still fades in does not reach the pot: each try
# asks for the overview again.
for attempt in 1 2 3 4 5 6 7 8; do
    run_script "sendcmd('camera', 'ActivateShot', 'overview')"
    move_to $(px 0.80 0.63)
    xdotool click 1
    wait_for 10 started && break
done
started || fail "a click on the cauldron in the hall did not start the brewing game"
# The intro (steps -2 and -1) zooms the backdrop and slides the shelf in; step 0 follows it.
intro_over() { awk '/Cauldron step -1$/ { intro = 1 } intro && /Cauldron step 0$/ { over = 1 } END { exit !over }' "$USERDIR/yorv.log"; }
wait_for 60 intro_over || fail "the brew did not reach its first step after the intro"

# Escape does not end the cauldron. The key comes before the drop below, so once the drop is
# logged the game has seen the Escape too.
xdotool key Escape
layout
poll 100 shelf_shown || fail "the cauldron's shelf did not show"
liquid_blue || fail "the liquid is not light blue at the start ($LIQUID)"
drop 1 1
ended && fail "Escape ended the cauldron"

# Turn the liquid a third of a circle: it turns green. Let it calm down, then the slime.
stir -1 2
poll 50 liquid_green || fail "the liquid did not turn green on the screen ($LIQUID)"
wait_step 3 "the liquid calming down"
drop 2 4
# Three times a sixth of a circle counter-clockwise; then the sweat cheese.
stir -1 7
drop 7 8
# Five seconds after turning red the liquid must spin fast: the clock is held meanwhile.
wait_step 9 "the liquid turning red"
clock paused
stir -1 10
clock continue
wait_step 11 "the liquid settling"
drop 3 12
# The worms are taken in hand during the colour show and dropped in its last blue (3 s).
move_to $(icon 6)
xdotool click 1
next_frame
rest_in_liquid
wait_step 20 "the colour show"
xdotool click 1
wait_step 21 "the drop of the bone worms"
drop 5 22
# Thirty-one sectors clockwise, fifteen counter-clockwise, twenty-three clockwise.
stir 1 23 careful
stir -1 24 careful
stir 1 25 careful
drop 4 26
# A third of a circle either way; six seconds later the brew is done.
stir 1 27
wait_step 28 "the brew finishing"
ended && failed_step "the game ended with the brew"
# A click on the finished brew: the cauldron reports "right" and its logic ends the game.
xdotool click 1
wait_for 30 ended || fail "a click on the finished brew did not end the cauldron"
run_script "e2e('potion: ' .. tostring(_globals.potion_brewed) .. ' wrong: ' .. tostring(_globals.potion_wrong))"
wait_for 10 e2e_log "potion: true wrong: nil" || fail "the story did not hear the brew right ($(grep 'e2e potion' "$WORK/stderr"))"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: a click in the hall starts the cauldron, Escape does not end it, the liquid changes colour, the whole recipe brews the potion"
