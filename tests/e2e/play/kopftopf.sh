# The cauldron in the hall (play_kopftopf): the whole recipe brewed with the mouse.
#
# The recipe is judged per frame, so the stirring is tied to the game's frames, not to the
# wall clock: after each move of the mouse the player waits for an answer of the debug link,
# which the game gives in a later frame. Each move thus reaches the game in a frame of its own,
# whatever the machine's speed; the game's clock takes at most 0.1 s a frame in minigames, so a
# step that must be done within a few seconds gets enough frames on a slow machine too.
. "$(dirname "${BASH_SOURCE[0]}")/pb_support.sh"

# _pb_step_seen N: the brew running now has reached step N.
_pb_step_seen() {
    awk -v want="Cauldron step $1" '/Minigame .minigames_kopftopf. starts/ { seen = 0 } $0 ~ want "$" { seen = 1 }
        END { exit !seen }' "$USERDIR/yorv.log"
}
_pb_brew_ended() { _pb_more "Minigame 'minigames_kopftopf' ended" "$_PB_BREW_ENDS"; }
# _pb_wait_step N WHAT: waits for the recipe's step N; an ended game is a failed step.
_pb_wait_step() {
    local i
    for ((i = 0; i < 900; i++)); do
        _pb_step_seen "$1" && return 0
        _pb_brew_ended && fail "the cauldron ended before step $1 ($2; last: $(grep 'Cauldron step' "$USERDIR/yorv.log" | tail -n 1))"
        sleep 0.1
    done
    fail "the brew did not reach step $1 ($2)"
}

# Layout of the cauldron screen for the window's aspect (as the game computes it): M, the
# shelf's left edge PANEL (x), the cauldron's centre CX (x; its y is 0.5).
_pb_brew_layout() {
    read -r _PB_A _PB_M _PB_PANEL _PB_CX <<<"$(awk -v w="$WIN_W" -v h="$WIN_H" 'BEGIN {
        a = w / h; m = a / 1.3333334; p = (a > 1.6) ? 0.5 * (1 - 1.6 / a) : 0
        printf "%f %f %f %f", a, m, 1 - p - 0.25 / m, 0.5 - 0.1275 / m }')"
}
# _pb_px X Y: screen pixels of a point given in fractions of the window.
_pb_px() { awk -v x="$1" -v y="$2" -v w="$WIN_W" -v h="$WIN_H" -v ox="$WIN_X" -v oy="$WIN_Y" \
    'BEGIN { printf "%d %d", ox + x * w, oy + y * h }'; }
# _pb_icon N: the centre of the N-th shelf slot (x in 4:3 units, y relative to the shelf).
_pb_icon() {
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
    _pb_px $(awk -v p="$_PB_PANEL" -v m="$_PB_M" -v s="$slot" 'BEGIN { split(s, v, " "); printf "%f %f", p + v[1] / m, 0.333 + v[2] }')
}
# _pb_sector K: a point of stirring sector K (0 right of straight up, counted clockwise) on a
# circle near the cauldron's rim, where a turn of the mouse turns the liquid fastest.
_pb_sector() {
    _pb_px $(awk -v k="$1" -v cx="$_PB_CX" -v a="$_PB_A" 'BEGIN { t = (k + 0.5) * 3.14159265 / 4
        printf "%f %f", cx + 0.37 * sin(t) / a, 0.5 - 0.37 * cos(t) }')
}
# _pb_liquid NAME: a screenshot; sets _PB_LIQUID to the mean "red green blue" of a patch of the
# liquid above the cauldron's centre.
_pb_liquid() {
    import -window root "$WORK/pb_$1.png" 2>/dev/null || fail "no screenshot of the cauldron could be taken"
    _PB_LIQUID=$(convert "$WORK/pb_$1.png" -crop "$(awk -v w="$WIN_W" -v h="$WIN_H" -v cx="$_PB_CX" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.12 * w, 0.08 * h, ox + (cx - 0.06) * w, oy + 0.36 * h }')" +repage \
        -format "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]" info:)
}
_pb_liquid_blue() { _pb_liquid blue; awk -v c="$_PB_LIQUID" 'BEGIN { split(c, v, " "); exit !(v[3] > 0.3 && v[3] > 0.8 * v[2]) }'; }
_pb_liquid_green() { _pb_liquid green; awk -v c="$_PB_LIQUID" 'BEGIN { split(c, v, " "); exit !(v[2] > 0.2 && v[2] > 2 * v[3]) }'; }
_pb_shelf_shown() {
    import -window root "$WORK/pb_shelf.png" 2>/dev/null || return 1
    local r
    r=$(convert "$WORK/pb_shelf.png" -crop "$(awk -v w="$WIN_W" -v h="$WIN_H" -v p="$_PB_PANEL" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.1 * w, 0.05 * h, ox + (p + 0.05) * w, oy + 0.1 * h }')" +repage -format "%[fx:mean.r]" info:)
    awk -v r="$r" 'BEGIN { exit !(r > 0.6) }'
}
# _pb_poll N COMMAND...: up to N tries of a slow check, a tenth of a second apart.
_pb_poll() { local n=$1 i; shift; for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.1; done; return 1; }

# The stirrer rests in sector _PB_SECTOR; drops land there too.
_pb_rest() { _pb_move $(_pb_sector "$_PB_SECTOR"); }
# _pb_drop N STEP: drags the N-th ingredient into the liquid (a release over the shelf slot
# picks it up, a release over the liquid drops it) and waits for the step it leads to.
_pb_drop() {
    _pb_move $(_pb_icon "$1")
    xdotool click 1
    next_frame
    _pb_rest
    xdotool click 1
    _pb_wait_step "$2" "the drop of ingredient $1"
}
# _pb_stir DIRECTION STEP [CAREFUL]: turns the liquid, two sectors a frame (1 clockwise, -1
# counter-clockwise), until the recipe reaches STEP (stir.py, one move a frame). CAREFUL waits a
# second frame after each move, so no move goes past the step (steps that count the stirring
# fail on a run the wrong way).
_pb_stir() {
    local points="" k sector
    for k in 0 1 2 3 4 5 6 7; do points="$points $(_pb_sector $k)"; done
    sector=$(python3 "$(dirname "${BASH_SOURCE[0]}")/stir.py" "$PORT" "$USERDIR/yorv.log" "$1" "$_PB_SECTOR" "$2" \
        "$_PB_BREW_ENDS" "$([ -n "${3:-}" ] && echo 1 || echo 0)" $points)
    case $? in
    0) _PB_SECTOR=$sector ;;
    2) STALLED=1; fail "the game did not answer while stirring towards step $2" ;;
    *) fail "stirring did not bring the brew to step $2 (last: $(grep 'Cauldron step' "$USERDIR/yorv.log" | tail -n 1))" ;;
    esac
}

# play_kopftopf: the cauldron in the hall, brewed through.
# Needs: the hall, the hero free, the pot on the screen (right of the statue), the potion not
# brewed yet. A click on the pot starts the brewing game; Escape, which the cauldron has no use
# for, leaves it running; every ingredient goes in at its step and the liquid is stirred as each
# step asks, until a click on the finished brew makes the cauldron's logic end the game with the
# potion brewed. Leaves the hero in the hall (_globals.potion_brewed).
play_kopftopf() {
    local i
    _PB_BREW_ENDS=$(_pb_count "Minigame 'minigames_kopftopf' ended")
    _PB_SECTOR=0
    play_step "cauldron: a click on the pot"
    # The pot's liquid, drawn into the hall's picture: its dark blue face.
    _pb_start_by_colour 'srgb(26,59,135)' 3% 200 minigames_kopftopf "the cauldron in the hall"
    # The intro (steps -2 and -1) zooms the backdrop and slides the shelf in; step 0 follows.
    wait_for 60 _pb_intro_over || fail "the brew did not reach its first step after the intro"
    play_step "cauldron: the ghost mushrooms"
    xdotool key Escape
    _pb_brew_layout
    _pb_poll 100 _pb_shelf_shown || fail "the cauldron's shelf did not show"
    _pb_liquid_blue || fail "the liquid is not light blue at the start ($_PB_LIQUID)"
    _pb_drop 1 1
    _pb_brew_ended && fail "Escape ended the cauldron"
    play_step "cauldron: stirred green, the slime"
    _pb_stir -1 2
    _pb_poll 50 _pb_liquid_green || fail "the liquid did not turn green on the screen ($_PB_LIQUID)"
    play_shot cauldron
    _pb_wait_step 3 "the liquid calming down"
    _pb_drop 2 4
    play_step "cauldron: three sixths, the sweat cheese"
    _pb_stir -1 7
    _pb_drop 7 8
    play_step "cauldron: red, spun fast"
    # Five seconds after the cheese the liquid turns red and must then spin fast within five
    # seconds: the spinning starts while it waits, which the recipe allows.
    _pb_stir -1 10
    _pb_wait_step 11 "the liquid settling"
    play_step "cauldron: the horn powder and the colour show"
    _pb_drop 3 12
    # The worms are taken in hand during the colour show and dropped in its last blue (3 s).
    _pb_move $(_pb_icon 6)
    xdotool click 1
    next_frame
    _pb_rest
    _pb_wait_step 20 "the colour show"
    xdotool click 1
    _pb_wait_step 21 "the drop of the bone worms"
    _pb_drop 5 22
    play_step "cauldron: stirred both ways"
    _pb_stir 1 23 careful
    _pb_stir -1 24 careful
    _pb_stir 1 25 careful
    _pb_drop 4 26
    play_step "cauldron: the brew finishing"
    _pb_stir 1 27
    _pb_wait_step 28 "the brew finishing"
    _pb_brew_ended && fail "the cauldron ended with the brew"
    play_shot brewed
    # A click on the finished brew: the cauldron reports "right" and its logic ends the game.
    xdotool click 1
    wait_for 30 _pb_brew_ended || fail "a click on the finished brew did not end the cauldron"
    for i in 1 2 3 4 5; do next_frame; done
}
_pb_intro_over() {
    awk '/Minigame .minigames_kopftopf. starts/ { intro = over = 0 } /Cauldron step -1$/ { intro = 1 }
        intro && /Cauldron step 0$/ { over = 1 } END { exit !over }' "$USERDIR/yorv.log"
}
