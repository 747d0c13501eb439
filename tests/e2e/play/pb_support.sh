# Helpers of the players in maps.sh, painting.sh, inventory.sh, kopftopf.sh and hallgate.sh,
# which source this file themselves, and of the scripts that play them.

# _pb_count TEXT: how many lines of the game's log hold TEXT.
_pb_count() { grep -c -- "$1" "$USERDIR/yorv.log" 2>/dev/null || true; }
# _pb_more TEXT N: the log holds TEXT in more than N lines.
_pb_more() { [ "$(_pb_count "$1")" -gt "$2" ]; }
# _pb_press X Y: a left click at a point of the window (fractions), the pointer moved there in
# a frame of its own first.
_pb_press() { click "$1" "$2"; }

# _pb_mark_scene, then _pb_wait_scene NAME: waits until the scene NAME has been loaded since the
# mark (the log's "Scene 'NAME' loaded") and a few frames have drawn it.
_pb_mark_scene() { _PB_LOADS=$(_pb_count "Scene '[a-z0-9_]*' loaded"); }
_pb_wait_scene() {
    wait_for 90 _pb_more "Scene '[a-z0-9_]*' loaded" "$_PB_LOADS" || fail "no scene was loaded (waiting for '$1')"
    [ "$(grep "Scene '[a-z0-9_]*' loaded" "$USERDIR/yorv.log" | tail -n 1 | sed "s/.*Scene '\([a-z0-9_]*\)'.*/\1/")" = "$1" ] ||
        fail "the scene '$1' was expected ($(grep "Scene '[a-z0-9_]*' loaded" "$USERDIR/yorv.log" | tail -n 1))"
    local i
    for i in 1 2 3 4 5; do next_frame; done
}

# _pb_move X Y: the pointer to a screen point, taken in by the game in a frame of its own.
_pb_move() { xdotool mousemove "$1" "$2"; next_frame; }

# _pb_start_by_colour COLOUR FUZZ MAX ID THING: clicks the largest patch of COLOUR (see
# _pb_find_colour) until the log shows the minigame ID started, up to five times; a failure names
# THING ("the key on the hall's floor").
_pb_start_by_colour() {
    local starts at i
    starts=$(_pb_count "Minigame '$4' starts")
    for i in 1 2 3 4 5; do
        at=$(_pb_find_colour "$1" "$2" "$3") || fail "$5 was not found"
        _pb_move $at
        xdotool click 1
        next_frame
        wait_for 10 _pb_more "Minigame '$4' starts" "$starts" && return 0
    done
    fail "a click on $5 did not start the minigame '$4'"
}

# _pb_find_colour COLOUR FUZZ MAX: the centre "X Y" (screen pixels) of the largest patch of
# pixels of that colour in a screenshot, once two shots in a row find it alike and it is at
# most MAX pixels wide and high (stray pixels of that colour elsewhere are passed over).
_pb_find_colour() {
    local last="" box="" i bw bh bx by
    for i in $(seq 30); do
        next_frame
        import -window root "$WORK/pb_find.png"
        box=$(convert "$WORK/pb_find.png" -fuzz "$2" -fill black +opaque "$1" -fill white -opaque "$1" \
            -define connected-components:verbose=true -connected-components 8 null: |
            awk '$1 ~ /:$/ && $NF !~ /\(0,0,0\)|gray\(0\)/ { print $4, $2 }' | sort -n -r | head -n 1 | cut -d' ' -f2)
        if [ -n "$box" ] && [ "$box" = "$last" ]; then
            read -r bw bh bx by <<<"$(echo "$box" | tr 'x+' '  ')"
            [ "$bw" -le "$3" ] && [ "$bh" -le "$3" ] && { echo "$((bx + bw / 2)) $((by + bh / 2))"; return 0; }
        fi
        last=$box
    done
    return 1
}

# The door in the room's back wall: the camera that follows the hero (as after a load) shows it
# elsewhere than the overview does, so find_door looks for it along a line through its upper
# half, where it is the widest run of dark brown (the window is black, the hero dark blue, the
# wall a lighter brown); it sets DOOR_X.
DOOR_Y=0.30
find_door() {
    local run
    run=$(import -window root -crop "${WIN_W}x1+$WIN_X+$(awk -v h="$WIN_H" -v o="$WIN_Y" -v y="$DOOR_Y" 'BEGIN { printf "%d", o + y * h }')" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5
            if (r >= 25 && r <= 60 && g < r && b < g && r - b >= 15) { if (run == 0) start = $1; run++
                if (run > best) { best = run; at = start } } else run = 0 }
            END { print best + 0, at + best / 2 }')
    read -r width centre <<<"$run"
    [ "$width" -ge 40 ] || return 1
    DOOR_X=$(awk -v c="$centre" -v w="$WIN_W" 'BEGIN { print c / w }')
}
