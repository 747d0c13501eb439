# The map games of chapter 1, played with real input: the world map on the room's wall
# (play_worldmap) and the airship's journey it leads to (play_trail). The painting studio, the
# map's fourth place, is play_painting's (painting.sh).
#
# The world map lies centred over the scene, 0.9 of the window's height high and as wide at
# 4:3: a place at fractions (fx, fy) of its picture is at 0.05 + 0.9 fx, 0.05 + 0.9 fy of the
# window.
. "$(dirname "${BASH_SOURCE[0]}")/pb_support.sh"

# _pb_wall_map: the screen box "WxH+X+Y" of the small map on the room's back wall, found by its
# parchment colour once the camera has come to rest (two shots in a row find it alike). A frame
# without the colour (the scene still loading) gives "0x0+..." and never counts as at rest.
_pb_wall_map() {
    local last="" box="" i bw bh
    for i in $(seq 60); do
        next_frame
        import -window root "$WORK/pb_room.png"
        box=$(convert "$WORK/pb_room.png" -fill black +opaque '#d8c89a' -fill white -opaque '#d8c89a' -format "%@" info: 2>/dev/null)
        read -r bw bh _ <<<"$(echo "${box:-0x0}" | tr 'x+' '  ')"
        if [ "${bw:-0}" -gt 10 ] && [ "${bh:-0}" -gt 10 ]; then
            [ "$box" = "$last" ] && { echo "$box"; return 0; }
            last=$box
        else
            last=""
        fi
    done
    return 1
}

# _pb_open_world_map: in the room, a click on the small map on its back wall opens the world
# map.
_pb_open_world_map() {
    local before box bw bh bx by
    before=$(_pb_count "Minigame 'mg_worldmap' starts")
    box=$(_pb_wall_map) || fail "the wall map was not found at rest in the room"
    read -r bw bh bx by <<<"$(echo "$box" | tr 'x+' '  ')"
    move_pointer $((bx + bw / 2)) $((by + bh / 2))
    settle
    xdotool click 1
    next_frame
    wait_for 30 _pb_more "Minigame 'mg_worldmap' starts" "$before" || fail "a click on the wall map did not open the world map"
}

# _pb_map_place FX FY: a click on the world map's picture at fractions of it.
_pb_map_place() {
    _pb_press "$(awk -v f="$1" 'BEGIN { print 0.05 + 0.9 * f }')" "$(awk -v f="$2" 'BEGIN { print 0.05 + 0.9 * f }')"
}

# _pb_world_map_to PLACE FX FY: with the world map open, a click on a place; waits until the
# map took it and the story ended the map.
_pb_world_map_to() {
    local clicks ended
    _pb_mark_scene
    clicks=$(_pb_count "Map click on the place '$1'")
    ended=$(_pb_count "Minigame 'mg_worldmap' ended")
    _pb_map_place "$2" "$3"
    wait_for 10 _pb_more "Map click on the place '$1'" "$clicks" || fail "the click on the map's place '$1' was not taken"
    wait_for 30 _pb_more "Minigame 'mg_worldmap' ended" "$ended" || fail "the story did not end the world map after '$1'"
}

# play_worldmap [hall|inn]: the world map on the room's wall.
# Needs: the room, the hero free, the small map on the back wall on the screen.
# A click beside every place is counted by the story (_globals.map_misses) and leaves the map
# open; a click on the hall (default) takes the hero to the hall, one on the inn closes the map
# in the room. Leaves the hero in that scene.
play_worldmap() {
    local place=${1:-hall} misses
    play_step "world map: opened from the room's wall"
    _pb_open_world_map
    play_shot worldmap
    play_step "world map: a click beside every place"
    misses=$(_pb_count "Map click beside every place")
    _pb_map_place 0.3 0.2
    wait_for 10 _pb_more "Map click beside every place" "$misses" || fail "the click beside the places was not taken"
    _pb_more "Minigame 'mg_worldmap' ended" "$(($(_pb_count "Minigame 'mg_worldmap' starts") - 1))" &&
        fail "a click beside the places ended the map"
    case $place in
    hall)
        play_step "world map: to the hall"
        _pb_world_map_to hall 0.5 0.27
        _pb_wait_scene hall
        ;;
    inn)
        play_step "world map: the inn"
        _pb_world_map_to inn 0.2 0.59
        ;;
    *) fail "play_worldmap: no place '$place'" ;;
    esac
    play_shot "worldmap-$place"
}

# play_trail: the airship's journey.
# Needs: the room, the hero free, the small map on the back wall on the screen, the journey not
# made yet. The world map's mast leads to the travel scene, whose travel map stamps the
# airship's trail; the story ends it and takes the hero to the hall. Leaves the hero in the
# hall, _globals.map_journey_done set (the mast is gone from the map).
play_trail() {
    local starts marks
    play_step "journey: the world map's mast"
    _pb_open_world_map
    starts=$(_pb_count "Minigame 'mg_travel' starts")
    _pb_world_map_to mast 0.8 0.66
    _pb_wait_scene travel
    _pb_mark_scene
    play_step "journey: the airship's trail"
    wait_for 60 _pb_more "Minigame 'mg_travel' starts" "$starts" || fail "the travel map did not start"
    marks=$(_pb_count "Travel map mark")
    # 8 s of flight: some 450 pixels of the chart, a mark every 20.
    wait_for 120 _pb_more "Travel map mark" $((marks + 10)) || fail "the travel map drew no trail ($(($(_pb_count 'Travel map mark') - marks)) marks)"
    play_shot trail
    wait_for 120 _pb_more "Minigame 'mg_travel' ended" "$starts" || fail "the story did not end the journey"
    _pb_wait_scene hall
    play_shot trail-arrived
}
