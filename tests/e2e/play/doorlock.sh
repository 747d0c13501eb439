# The door's lockpick (tests/e2e/play/doorlock.sh), sourced after lib.sh and common.sh.
. "$(dirname "${BASH_SOURCE[0]}")/press.sh"

# play_doorlock [FX FY]: needs the room shown, the door still locked and the hero free, the
# room's view where the opening leaves it (the door at window point 0.616 0.285; another
# view gives the door's point as FX FY). A click on the door starts the lockpick; the hero's
# logic shows the room's overview shot, where the lock lies over the middle of the picture.
# A press anywhere on the lock takes the pick, whose tip starts at the keyhole and follows the
# mouse, one lock width per window width: it is dragged straight through both tumblers'
# holes to the lock's far end, in strokes (the way back to the keyhole after the release).
# Leaves: the door open, the room shown in its follow shot again.
play_doorlock() {
    play_step "doorlock: a click on the door"
    play_start "a click on the door" mg_door_lock "${1:-0.616}" "${2:-0.285}"
    play_step "doorlock: the pick through the tumblers"
    local y x0 room stroke step n i
    y=$((WIN_Y + WIN_H / 2))
    x0=$((WIN_X + WIN_W / 2))
    # Strokes stay on the screen, which may be narrower than the window.
    eval "$(xdotool getdisplaygeometry --shell)"
    room=$((WIDTH - 8 - x0))
    stroke=$((WIN_W * 35 / 100))
    [ "$stroke" -gt "$room" ] && stroke=$room
    step=$((stroke / 8))
    [ "$step" -ge 1 ] || fail "no room on the screen to drag the pick"
    for n in $(seq 1 12); do
        play_since "Minigame 'mg_door_lock' ended" && break
        xdotool mousemove "$x0" "$y"
        next_frame
        [ "$n" = 1 ] && play_shot doorlock
        xdotool mousedown 1
        next_frame
        for i in 1 2 3 4 5 6 7 8; do
            xdotool mousemove_relative -- "$step" 0
            next_frame
        done
        xdotool mouseup 1
        next_frame
    done
    play_step "doorlock: the door opens"
    play_won mg_door_lock win characters_hero
    settle
}
