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

# play_find_candle: sets PLAY_CANDLE_FX and PLAY_CANDLE_FY to the window point of the candle's
# flame on the room's table, wherever the room's camera shows it (the follow shot or the
# overview): the flame is the one small patch of its pale yellow (its four frames differ in
# shape). A subtitle has that yellow too, in many patches; a frame showing one is passed over.
# Fails (status 1) when no flame is seen.
PLAY_CANDLE_FLAME='srgb(255,228,140)'
play_find_candle() {
    local i flame fw fh fx fy
    for i in $(seq 30); do
        next_frame
        import -window root "$WORK/candle_find.png"
        flame=$(convert "$WORK/candle_find.png" -fuzz 9% -fill black +opaque "$PLAY_CANDLE_FLAME" \
            -fill white -opaque "$PLAY_CANDLE_FLAME" -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
            awk '$1 ~ /:$/ && $NF !~ /\(0,0,0\)|gray\(0\)/ && $4 >= 20 { print $2 }')
        # One patch, flame-sized.
        [ "$(echo "$flame" | grep -c .)" = 1 ] || continue
        read -r fw fh fx fy <<<"$(echo "$flame" | tr 'x+' '  ')"
        [ "$fw" -le 40 ] && [ "$fh" -le 60 ] || continue
        read -r PLAY_CANDLE_FX PLAY_CANDLE_FY <<<"$(play_fractions $((fx + fw / 2)) $((fy + fh / 2)))"
        return 0
    done
    return 1
}

# play_altar [FX FY]: needs the room shown with the hero free, the altar table not solved yet
# and its discs at home (as in a new game; the buttons may stand anywhere). A click on the
# candle (found by play_find_candle before each try, or at FX FY when given) starts the altar
# table in its own scene.
# The first pattern (buttons 2 5 7 9 10 on, 1 4 6 off) leads through the transition into the
# second part, where a click on the outer disc turns all three discs and the second pattern
# (4 5 7 8 10) wins the table.
# Leaves: _globals.altar_solved true, the table's discs turned once, the room shown again.
play_altar() {
    play_step "altar: a click on the candle"
    if [ $# -ge 2 ]; then
        play_start "a click on the candle" mg_altar "$1" "$2"
    else
        PLAY_FROM=$(($(wc -l <"$USERDIR/yorv.log") + 1))
        local try
        for try in 1 2 3 4; do
            play_find_candle || { play_shot no-candle; fail "the candle is not to be seen"; }
            play_press 1 "$PLAY_CANDLE_FX" "$PLAY_CANDLE_FY"
            wait_for 20 play_since "Minigame 'mg_altar' starts" && break
        done
        play_since "Minigame 'mg_altar' starts" || { play_shot candle-missed; fail "a click on the candle did not start the minigame 'mg_altar'"; }
    fi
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
