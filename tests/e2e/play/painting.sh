# The painting in the studio (play_painting), reached over the world map (maps.sh).
. "$(dirname "${BASH_SOURCE[0]}")/pb_support.sh"
. "$(dirname "${BASH_SOURCE[0]}")/maps.sh"

# play_painting: the world map's studio, and the painting there.
# Needs: the room, the hero free, the small map on the back wall on the screen (play_worldmap's
# helpers, maps.sh). A click on the studio on the world map takes the hero there and entering
# starts the painting game. A click on the green pot and a stroke right of the judged part of
# the canvas, the key 1 back to red, three strokes across the canvas paint the solution's red
# band; Escape leaves the canvas, the game judges the painting "win" and the story stops it.
# Leaves the hero in the studio (_globals.studio_painted 'win'; its border leads to the hall).
play_painting() {
    local starts judged ended v
    play_step "painting: the world map's studio"
    _pb_open_world_map
    starts=$(_pb_count "Minigame 'mg_paint' starts")
    judged=$(_pb_count "Painting judged")
    ended=$(_pb_count "Minigame 'mg_paint' ended")
    _pb_world_map_to studio 0.625 0.72
    _pb_wait_scene studio
    wait_for 60 _pb_more "Minigame 'mg_paint' starts" "$starts" || fail "entering the studio did not start the painting"
    log_has "cannot paint" && fail "the painting game found no canvas"
    # The curtain rises over the studio in the game's time; a few frames let it start.
    for v in 1 2 3 4 5; do next_frame; done
    play_step "painting: a green stroke beside the judged part"
    xdotool mousemove $(_pb_studio_at 852 244)
    next_frame
    xdotool click 1
    next_frame
    _pb_stroke 100 560 640
    play_step "painting: the red band"
    xdotool key 1
    next_frame
    for v in 0.41 0.5 0.59; do
        _pb_stroke "$(awk -v v="$v" 'BEGIN { printf "%d", 44 + 640 * v }')" 60 680
    done
    play_shot painting
    play_step "painting: judged"
    xdotool key Escape
    next_frame
    wait_for 30 _pb_more "Painting judged" "$judged" || fail "Escape did not judge the painting"
    grep "Painting judged" "$USERDIR/yorv.log" | tail -n 1 | grep -q ": win" ||
        fail "the painting did not win ($(grep 'Painting judged' "$USERDIR/yorv.log" | tail -n 1))"
    wait_for 30 _pb_more "Minigame 'mg_paint' ended" "$ended" || fail "the story did not stop the painting game"
    [ "$(_pb_count "Painting judged")" -eq $((judged + 1)) ] || fail "the painting was judged more than once"
    for v in 1 2 3 4 5; do next_frame; done
    play_shot painted
}

# The studio's camera shows its picture (1024 x 768) at the window's full height, centred:
# picture pixel (px, py) lies at (W/2 + (px - 512) s, H/2 + (py - 384) s), s = H / 768. The
# canvas covers px 52..692 and py 44..684; the pots stand at px 852, py 104 (red), 244 (green),
# 384, 524, 664.
_pb_studio_at() {
    awk -v px="$1" -v py="$2" -v x="$WIN_X" -v y="$WIN_Y" -v w="$WIN_W" -v h="$WIN_H" \
        'BEGIN { s = h / 768; printf "%d %d", x + w / 2 + (px - 512) * s, y + h / 2 + (py - 384) * s }'
}
# _pb_stroke PY PX0 PX1: a press at (PX0, PY), moves to PX1 a few pixels of the picture at a
# time, each reaching the game in a frame of its own, and the release.
_pb_stroke() {
    local py=$1 px=$2 to=$3
    xdotool mousemove $(_pb_studio_at "$px" "$py")
    next_frame
    xdotool mousedown 1
    next_frame
    while [ "$px" -lt "$to" ]; do
        px=$((px + 12))
        xdotool mousemove $(_pb_studio_at "$px" "$py")
        next_frame
    done
    xdotool mouseup 1
    next_frame
}
