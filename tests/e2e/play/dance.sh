# The dance for the coins (tests/e2e/play/dance.sh), sourced after lib.sh and common.sh.
. "$(dirname "${BASH_SOURCE[0]}")/press.sh"

# play_dance [SLOT COUNT]: needs a scene with the hero free and the coins in his inventory,
# SLOT (from 0) of COUNT items in the bar: 1 of 4 in a new game (letter, coins, task list,
# chart). The mouse at the window's bottom edge opens the inventory bar; a click on the coins
# there starts the dance. The first pair of arrows falls at once, the second a second later;
# each stays in the hit zone from the moment the dance logs its entry until 30 s later in the
# game's time, and the hero waves twelve times (18 s): both pairs are pressed once the second
# has entered the zone, the second key of a pair going down while the first is held. The
# hero's last wave ends the dance with "win".
# Leaves: _globals.coins_danced 'win', the scene shown again.
play_dance() {
    local slot=${1:-1} count=${2:-4} fx slots
    # The bar spans the window's width (a window narrower than 4:3 gets bars above and below
    # the picture, none at the sides) in 16 slots at least, the items centred in it.
    slots=$count
    [ "$slots" -lt 16 ] && slots=16
    fx=$(awk -v s="$slot" -v n="$count" -v m="$slots" 'BEGIN { printf "%.4f", 0.5 + (s + 0.5 - n / 2) / m }')
    play_step "dance: the coins from the inventory bar"
    # The game adds up the pointer's motions, and may lag where the pointer is by a few
    # pixels, more than the bar's edge is high: the top left corner, where the sum cannot go
    # below zero, brings the two together first. Then down to the bottom edge, where the bar
    # opens; the icons grow in over a few frames.
    xdotool mousemove "$WIN_X" "$WIN_Y"
    next_frame
    xdotool mousemove $(play_px "$fx" 0.95)
    next_frame
    xdotool mousemove $(play_px "$fx" 0.999)
    for _ in 1 2 3 4 5 6; do next_frame; done
    play_shot dance-inventory
    play_start "a click on the coins in the inventory bar" mg_dance "$fx" 0.999
    play_step "dance: both pairs in the hit zone"
    xdotool mousemove $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
    wait_for 60 play_since "Dance step 2 enters the hit zone" || fail "the dance's second pair did not reach the hit zone"
    play_shot dance
    xdotool keydown --delay 120 Left keydown Right keyup Left keyup Right keydown Up keydown Down keyup Up keyup Down
    play_step "dance: the last wave"
    wait_for 120 play_since "Minigame event 'win' to 'characters_hero'" || fail "the dance did not end with 'win' ($(tail -n +"$PLAY_FROM" "$USERDIR/yorv.log" | grep -F 'The dance ends'))"
    play_won mg_dance win characters_hero
    settle
}
