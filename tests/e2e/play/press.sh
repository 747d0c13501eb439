# Input helpers of the minigame players (sourced by play/<game>.sh after lib.sh): every move
# and press reaches the game in a frame of its own (next_frame waits for the debug link's
# answer, given in the game's frame loop), so a loaded machine takes it as a fast one does.

# play_px FX FY: the screen point of a window point given in fractions of the window's size.
play_px() {
    awk -v fx="$1" -v fy="$2" -v x="$WIN_X" -v y="$WIN_Y" -v w="$WIN_W" -v h="$WIN_H" \
        'BEGIN { printf "%d %d", x + fx * w, y + fy * h }'
}

# play_press BUTTON FX FY: a click of the mouse button (1 left, 3 right) at a window point.
play_press() {
    # No --sync: it waits for ever when the pointer is at the point already (a press made again).
    xdotool mousemove $(play_px "$2" "$3")
    next_frame
    xdotool click "$1"
    next_frame
}

# play_count TEXT: how often the log has a line with TEXT.
play_count() { grep -cF -- "$1" "$USERDIR/yorv.log" 2>/dev/null || true; }

# play_more TEXT N: the log has more than N lines with TEXT.
play_more() { [ "$(play_count "$1")" -gt "$2" ]; }

# play_until_logged WHAT TEXT BUTTON FX FY: presses until a new line with TEXT is in the log,
# waiting a little longer after each press that went unheard (a game takes no click while it
# turns, nor before its scene shows); up to 8 presses.
play_until_logged() {
    local what=$1 text=$2 before i
    shift 2
    before=$(play_count "$text")
    for i in 1 2 3 4 5 6 7 8; do
        play_press "$@"
        wait_for $((2 * i)) play_more "$text" "$before" && return 0
    done
    fail "$what"
}

# play_since TEXT: the log has a line with TEXT after the line PLAY_FROM (where the game began).
play_since() { tail -n +"${PLAY_FROM:-1}" "$USERDIR/yorv.log" 2>/dev/null | grep -qF -- "$1"; }

# play_start WHAT ID FX FY: a left click on the thing at a window point starts the minigame ID
# (made again while the log shows no new start: a click that came while the hero was busy).
# PLAY_FROM is then the log's line count before the click.
play_start() {
    local what=$1 id=$2 i
    PLAY_FROM=$(($(wc -l <"$USERDIR/yorv.log") + 1))
    for i in 1 2 3; do
        play_press 1 "$3" "$4"
        wait_for 20 play_since "Minigame '$id' starts" && return 0
    done
    fail "$what did not start the minigame '$id'"
}

# play_won ID EVENT CALLER: waits until the game (started by play_start) has sent its win
# EVENT to its CALLER and the story has ended it.
play_won() {
    wait_for 60 play_since "Minigame event '$2' to '$3'" || fail "the minigame '$1' did not send '$2'"
    wait_for 60 play_since "Minigame '$1' ended" || fail "the story did not end the minigame '$1' after '$2'"
}
