# The altar table (tests/e2e/play/altar.sh), sourced after lib.sh and common.sh.
. "$(dirname "${BASH_SOURCE[0]}")/press.sh"

# play_altar_at PX PY: the window point of a point of the altar table's picture (1024 x 768
# pixels), which the table's camera shows at the window's full height, centred.
play_altar_at() {
    awk -v px="$1" -v py="$2" -v w="$WIN_W" -v h="$WIN_H" \
        'BEGIN { s = h / 768; printf "%.5f %.5f", (w / 2 + (px - 512) * s) / w, (h / 2 + (py - 384) * s) / h }'
}

# play_altar_button B: the window point of button B (1-5 in the left column, 6-10 in the right,
# each from the top, 121.5 picture pixels apart).
play_altar_button() {
    local px=127
    [ "$1" -gt 5 ] && px=897
    play_altar_at "$px" "$(awk -v b="$1" 'BEGIN { printf "%d", 141 + ((b - 1) % 5) * 121.5 }')"
}

# play_altar_pattern ON OFF: switches the buttons ON on and OFF off, one at a time; each
# click is made again until the table logs the switch (it takes no click on a button that
# still flips, nor before its scene shows). PLAY_ALTAR_ON holds the buttons on (" 2 5 ").
play_altar_pattern() {
    local b
    for b in $1; do
        case "$PLAY_ALTAR_ON" in *" $b "*) continue ;; esac
        play_until_logged "the altar's button $b did not switch on" "Altar button $b switches on" \
            1 $(play_altar_button "$b")
        PLAY_ALTAR_ON="$PLAY_ALTAR_ON$b "
    done
    for b in $2; do
        case "$PLAY_ALTAR_ON" in *" $b "*) ;; *) continue ;; esac
        play_until_logged "the altar's button $b did not switch off" "Altar button $b switches off" \
            1 $(play_altar_button "$b")
        PLAY_ALTAR_ON=$(echo "$PLAY_ALTAR_ON" | sed "s/ $b / /")
    done
}

# play_altar [FX FY]: needs the room shown with the hero free, the altar table not solved yet
# and its discs at home (as in a new game; the buttons may stand anywhere), the room's view
# where the opening leaves it (the candle at window point 0.874 0.335; another view gives the
# candle's point as FX FY). A click on the candle starts the altar table in its own scene.
# The first pattern (buttons 2 5 7 9 10 on, 1 4 6 off) leads through the transition into the
# second part, where a click on the outer disc turns all three discs and the second pattern
# (4 5 7 8 10) wins the table.
# Leaves: _globals.altar_solved true, the table's discs turned once, the room shown again.
play_altar() {
    play_step "altar: a click on the candle"
    play_start "a click on the candle" mg_altar "${1:-0.874}" "${2:-0.335}"
    wait_for 60 play_since "Altar table opens in part" || fail "the altar table's scene did not show"
    local opened part
    opened=$(tail -n +"$PLAY_FROM" "$USERDIR/yorv.log" | grep -F "Altar table opens in part" | tail -n 1)
    part=$(echo "$opened" | sed 's/.*opens in part \([0-9]*\),.*/\1/')
    PLAY_ALTAR_ON=" $(echo "$opened" | sed 's/.*buttons on://') "
    play_shot altar
    if [ "$part" = 0 ]; then
        play_step "altar: the first pattern"
        play_altar_pattern "2 5 7 9 10" "1 4 6"
        play_step "altar: the transition"
        wait_for 120 play_since "Altar table enters part 2" || fail "the first pattern did not lead through the transition"
        PLAY_ALTAR_ON=" "
    elif [ "$part" = 1 ]; then
        wait_for 120 play_since "Altar table enters part 2" || fail "the altar table's transition did not end"
        PLAY_ALTAR_ON=" "
    fi
    play_step "altar: the discs turn"
    play_until_logged "a click on the outer disc did not turn the discs" "Altar discs turn to" 1 $(play_altar_at 512 134)
    play_shot altar-part2
    play_step "altar: the second pattern"
    play_altar_pattern "4 5 7 8 10" "1 2 3 6 9"
    play_won mg_altar win characters_hero
    settle
}
