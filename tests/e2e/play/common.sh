# Shared by the walkthrough (tests/e2e/walkthrough.sh) and the games it plays
# (tests/e2e/play/*.sh); sourced after lib.sh.
#
# A play_<game> function starts its game the way a player does (clicks in the scene where the
# story offers it), wins it with real input (xdotool), waits until the log shows the game ended
# and the story took the win, and returns with the scene shown again. It calls play_step before
# each step and play_shot where the picture is worth keeping; on a difference it calls fail.

# play_step NAME: the step now running; a failure names it.
play_step() {
    PLAY_STEP="$1"
    step "$1"
}

# play_shot NAME: a screenshot of the whole screen into PLAY_SHOTS (when set), numbered in
# the order taken.
PLAY_SHOT_COUNT=0
play_shot() {
    [ -n "${PLAY_SHOTS:-}" ] || return 0
    mkdir -p "$PLAY_SHOTS"
    PLAY_SHOT_COUNT=$((PLAY_SHOT_COUNT + 1))
    import -window root "$PLAY_SHOTS/$(printf '%02d' "$PLAY_SHOT_COUNT")-$1.png" 2>/dev/null ||
        fail "no screenshot '$1' could be taken"
}

# play_fractions X Y: the screen point X Y (pixels) as "FX FY", fractions of the game's window.
play_fractions() {
    awk -v x="$1" -v y="$2" -v w="$WIN_W" -v h="$WIN_H" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%.4f %.4f", (x - ox) / w, (y - oy) / h }'
}
