# The hall's symbol puzzles (tests/e2e/play/puzzles.sh): the panel, the stone wheels, the symbol
# lock and the wheel of fortune, sourced after lib.sh and common.sh. Each starts with a click on
# the puzzle box on the hall's pillar, which plays the first puzzle not solved yet (panel, stone
# wheels, lock; then the wheel of fortune). The puzzles lie in front of the camera of the hall's
# overview shot, which each of them shows: window points below are in that shot. A puzzle takes
# no click while it turns, nor before its picture shows, so a click is made again until the
# puzzle logs the move.
. "$(dirname "${BASH_SOURCE[0]}")/press.sh"

# Where the puzzle box is: the box is not drawn, its click box covers 90 x 120 cm of the front
# face of the pillar in the hall's middle (100 cm wide, 300 cm high), from 90 to 210 cm above
# the floor. The hall's camera pans with the hero, so the face is found in a screenshot by its
# colour (lit by the ambient light alone, it is the one large patch of that grey) once two shots
# in a row show it alike (the camera at rest); the click goes to the first of a few points of
# the box where the face itself shows, not the hero standing before it nor a puzzle's piece
# floating in front of it. Given FX FY (window fractions) take the place of the search.
PLAY_BOX_FACE='srgb(39,40,43)'
# Points of the box, in cm across the face from its middle and above the floor, best first.
PLAY_BOX_POINTS="-25,190 25,190 0,190 -35,160 35,160 -35,125 35,125 -35,100 35,100 0,100"

# play_find_box: sets PLAY_BOX_FX and PLAY_BOX_FY to a window point of the puzzle box where the
# pillar's face shows; fails (status 1) when the face is not to be seen.
play_find_box() {
    local last="" face="" i fw fh fx fy point cx cy px py colour
    for i in $(seq 30); do
        next_frame
        import -window root "$WORK/box_find.png"
        face=$(convert "$WORK/box_find.png" -fuzz 0.5% -fill black +opaque "$PLAY_BOX_FACE" -fill white \
            -opaque "$PLAY_BOX_FACE" -define connected-components:verbose=true -connected-components 8 null: |
            awk '$1 ~ /:$/ && $NF !~ /\(0,0,0\)|gray\(0\)/ { print $4, $2 }' | sort -n -r | head -n 1 | cut -d' ' -f2)
        [ -n "$face" ] && [ "$face" = "$last" ] && break
        last=$face
    done
    [ -n "$face" ] && [ "$face" = "$last" ] || return 1
    read -r fw fh fx fy <<<"$(echo "$face" | tr 'x+' '  ')"
    # Too small or too oddly shaped for the face: something else of its colour.
    [ "$fw" -ge 30 ] && [ "$fh" -ge $((2 * fw)) ] || return 1
    # Seen whole the face is some 2.7 times as high as wide on the screen; a piece floating
    # before its foot makes it look shorter: its height is then taken from its width, down
    # from its top edge.
    [ "$fh" -ge $((26 * fw / 10)) ] || fh=$((272 * fw / 100))
    for point in $PLAY_BOX_POINTS; do
        cx=${point%,*} cy=${point#*,}
        px=$((fx + (cx + 50) * fw / 100))
        py=$((fy + fh - cy * fh / 300))
        colour=$(convert "$WORK/box_find.png" -crop "5x5+$((px - 2))+$((py - 2))" +repage -fuzz 0.5% \
            -fill black +opaque "$PLAY_BOX_FACE" -fill white -opaque "$PLAY_BOX_FACE" -format "%[fx:mean]" info: 2>/dev/null)
        awk -v m="${colour:-0}" 'BEGIN { exit !(m > 0.99) }' || continue
        read -r PLAY_BOX_FX PLAY_BOX_FY <<<"$(play_fractions "$px" "$py")"
        return 0
    done
    return 1
}

# play_box_start ID [FX FY]: a left click on the puzzle box starts the minigame ID; the box
# is found again before each try (a click that came while the hero was busy, or that the
# camera's pan moved off the box). PLAY_FROM as play_start sets it.
play_box_start() {
    local id=$1 i
    shift
    [ $# -ge 2 ] && { play_start "a click on the puzzle box" "$id" "$1" "$2"; return; }
    PLAY_FROM=$(($(wc -l <"$USERDIR/yorv.log") + 1))
    for i in 1 2 3 4; do
        play_find_box || { play_shot no-puzzle-box; fail "the puzzle box is not to be seen"; }
        play_press 1 "$PLAY_BOX_FX" "$PLAY_BOX_FY"
        wait_for 20 play_since "Minigame '$id' starts" && return 0
    done
    play_shot puzzle-box-missed
    fail "a click on the puzzle box did not start the minigame '$id'"
}

# play_panel [FX FY]: needs the hall shown with the hero free, no puzzle solved yet and the
# panel's circles at 1 1 1 (a new game); FX FY: the puzzle box's window point (found on the
# screen when not given, see play_find_box). The code 2 4 2: right clicks turn a circle
# clockwise, left clicks back; the button checks the code and the right one wins.
# Leaves: _globals.puzzles_solved_panel true, the hall shown in the overview shot.
play_panel() {
    play_step "panel: a click on the puzzle box"
    play_box_start mg_puzzle_panel "$@"
    play_step "panel: the code 2 4 2"
    play_until_logged "the left circle did not turn" "Panel circle 'left' turns to symbol 2" 3 0.20 0.20
    play_until_logged "the middle circle did not turn" "Panel circle 'middle' turns to symbol 4" 1 0.32 0.20
    play_until_logged "the right circle did not turn" "Panel circle 'right' turns to symbol 2" 3 0.44 0.20
    play_shot panel
    play_step "panel: the button"
    play_until_logged "the right code did not win the panel" "Minigame event 'win' to 'items_puzzlebox'" 1 0.56 0.20
    play_won mg_puzzle_panel win items_puzzlebox
    settle
}

# play_stones [FX FY]: needs the hall shown with the hero free, the panel solved and the stone
# wheels at 1 and 1 (a new game); FX FY as for play_panel. The first wheel to 2, the second
# to 6, and the check opens them.
# Leaves: _globals.puzzles_solved_stones true, the hall shown in the overview shot.
play_stones() {
    play_step "stones: a click on the puzzle box"
    play_box_start mg_puzzle_stones "$@"
    play_step "stones: the wheels to 2 and 6"
    play_until_logged "the first wheel did not turn" "Stone wheel 'first' turns to symbol 2" 1 0.29 0.42
    play_until_logged "the second wheel did not turn" "Stone wheel 'second' turns to symbol 6" 1 0.35 0.42
    play_shot stones
    play_step "stones: the check"
    play_until_logged "2 and 6 did not open the stone wheels" "Minigame event 'opened' to 'items_puzzlebox'" 1 0.56 0.42
    play_won mg_puzzle_stones opened items_puzzlebox
    settle
}

# play_lock [FX FY]: needs the hall shown with the hero free, the panel and the stone wheels
# solved; FX FY as for play_panel. The lock's rollers (wherever they stand; the lock logs where)
# are turned to 3 5 7, each the shorter way: a click right of a roller turns it down (+1), left
# of it up (-1), eight symbols round.
# Leaves: _globals.puzzles_solved_lock true, the hall shown in the overview shot.
play_lock() {
    play_step "lock: a click on the puzzle box"
    play_box_start mg_puzzle_lock "$@"
    wait_for 30 play_since "Symbol lock rollers at" || fail "the symbol lock did not say where its rollers stand"
    local at key fy target now delta i
    at=$(tail -n +"$PLAY_FROM" "$USERDIR/yorv.log" | grep -F "Symbol lock rollers at" | tail -n 1 | sed 's/.*rollers at //')
    set -- $at
    play_step "lock: the rollers to 3 5 7"
    for key in links mitte rechts; do
        case $key in
            links) fy=0.20 target=3 now=$1 ;;
            mitte) fy=0.35 target=5 now=$2 ;;
            rechts) fy=0.50 target=7 now=$3 ;;
        esac
        delta=$(((target - now + 8) % 8))
        if [ "$delta" -le 4 ]; then
            for i in $(seq 1 "$delta"); do
                now=$(((now + 1) % 8))
                play_until_logged "the $key roller did not turn down" "Symbol lock roller '$key' turns to $now" 1 0.90 "$fy"
            done
        else
            for i in $(seq 1 $((8 - delta))); do
                now=$(((now + 7) % 8))
                play_until_logged "the $key roller did not turn up" "Symbol lock roller '$key' turns to $now" 1 0.70 "$fy"
            done
        fi
    done
    play_shot lock
    play_step "lock: it opens"
    play_won mg_puzzle_lock win items_puzzlebox
    settle
}

# play_fortune [FX FY]: needs the hall shown with the hero free, the panel, the stone wheels
# and the lock solved; FX FY as for play_panel. The wheel spins by itself to the colour the
# story asks for in this round and stops.
# Leaves: _globals.puzzles_solved_fortune true, the wheel's next round, the hall shown in the
# overview shot.
play_fortune() {
    play_step "fortune: a click on the puzzle box"
    play_box_start mg_puzzle_fortune "$@"
    wait_for 30 play_since "Wheel of fortune spins to colour" || fail "the wheel of fortune did not spin"
    play_step "fortune: the wheel spins"
    next_frame
    play_shot fortune
    play_won mg_puzzle_fortune gameDone items_puzzlebox
    settle
}
