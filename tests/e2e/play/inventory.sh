# Reading papers the hero carries, from the inventory bar: the task list (play_sheet) and the
# sea chart as a scroll map (play_map).
#
# The bar opens while the pointer is at the window's bottom edge; its icons stand in one row,
# centred, a sixteenth of the window wide each (while at most 16 are carried), and the strip
# under the bar counts as the bar: a click at the bottom edge below an icon is a click on it.
. "$(dirname "${BASH_SOURCE[0]}")/pb_support.sh"

# _pb_inventory_click SLOT COUNT: a left click on the icon in SLOT (from 0, left to right) of a
# bar of COUNT icons.
_pb_inventory_click() {
    local px py i
    px=$(awk -v s="$1" -v n="$2" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + (0.5 + (s + 0.5 - n / 2) / 16) * w }')
    py=$((WIN_Y + WIN_H - 1))
    move_pointer $((WIN_X + WIN_W / 2)) "$py"
    for i in 1 2 3; do next_frame; done
    move_pointer "$px" "$py"
    # The icon under the pointer grows to twice its size in a few frames.
    for i in 1 2 3 4 5; do next_frame; done
    xdotool click 1
    next_frame
}
# _pb_inventory_open SLOT COUNT GAME: clicks the icon until the game GAME starts, up to four
# times (a click while the hero still says a line only cuts the line short).
_pb_inventory_open() {
    local starts i
    starts=$(_pb_count "Minigame '$3' starts")
    for i in 1 2 3 4; do
        _pb_inventory_click "$1" "$2"
        wait_for 10 _pb_more "Minigame '$3' starts" "$starts" && return 0
    done
    return 1
}
# _pb_leave_bar: the pointer up to the middle of the window, where the bar closes.
_pb_leave_bar() {
    move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
    next_frame
}

# play_sheet [SLOT COUNT]: the task list, read from the inventory bar.
# Needs: a scene with the hero free; the task list in SLOT of a bar of COUNT icons (the new
# game's bar: letter, coins, task list, chart, so 2 of 4 by default). A click on its icon shows
# the sheet, with a check mark on every task the story has seen done; a click on the sheet puts
# it away. Changes nothing in the story.
play_sheet() {
    local slot=${1:-2} count=${2:-4} starts ends i
    starts=$(_pb_count "Minigame 'minigames_minigame_-_rezept' starts")
    ends=$(_pb_count "Minigame 'minigames_minigame_-_rezept' ended")
    play_step "task list: from the inventory bar"
    _pb_inventory_open "$slot" "$count" "minigames_minigame_-_rezept" ||
        fail "a click on the task list's icon did not show the sheet"
    _pb_leave_bar
    for i in 1 2 3; do next_frame; done
    play_shot sheet
    play_step "task list: put away"
    for i in 1 2 3 4 5; do
        click 0.5 0.5
        wait_for 5 _pb_more "Minigame 'minigames_minigame_-_rezept' ended" "$ends" && break
    done
    _pb_more "Minigame 'minigames_minigame_-_rezept' ended" "$ends" || fail "a click on the sheet did not put it away"
    for i in 1 2 3; do next_frame; done
}

# _pb_chart_events EVENT: how many times the chart has sent EVENT.
_pb_chart_events() { _pb_count "Scroll map 'mg_chart' click [0-9]* sends '$1'"; }
# _pb_chart_click WHAT EVENT X Y: clicks at a point of the window (fractions) until the chart
# sends EVENT: the hero says a line on each step, a foreground sequence that the next click
# skips instead of reaching the map.
_pb_chart_click() {
    local before i
    before=$(_pb_chart_events "$2")
    for i in $(seq 20); do
        click "$3" "$4"
        [ "$(_pb_chart_events "$2")" -gt "$before" ] && return 0
    done
    fail "$1 (log: $(grep "Scroll map" "$USERDIR/yorv.log" | tail -n 3))"
}
# _pb_chart_point NAME: the window fractions of a place on the chart. Its tiles are 0.9 screen
# heights square (their width divided by the window's aspect), in whole pixels; circle centres
# are fractions of their tile. After scrolling down the first tile's top is at 1 - the map's
# height, to within a step (at most 0.04 of the screen, the map's circles are larger).
_pb_chart_point() {
    awk -v name="$1" -v w="$WIN_W" -v h="$WIN_H" 'BEGIN {
        a = w / h; tw = 0.9 / a; th = 0.9
        pw = int(tw * w + 0.001) / w; ph = int(th * h + 0.001) / h
        if (name == "sea") print 0.5 * tw, 0.2 * th
        if (name == "harbour") print 0.3 * tw, 0.55 * th
        if (name == "bridge") print 0.8 * tw, 0.75 * th
        if (name == "tower") print pw + 0.15 * tw, ph + 0.35 * th + (1 - 2 * ph) + 0.02
    }'
}

# play_map [SLOT COUNT]: the sea chart, read from the inventory bar and its route traced.
# Needs: a scene with the hero free; the chart in SLOT of a bar of COUNT icons (3 of 4 by
# default: the new game's bar), the route not traced yet. A click on its icon shows the chart
# as a scroll map: a first click off the harbour is judged wrong, the harbour and the bridge are
# hit on the first screen, the pointer rests at the bottom edge until the map has scrolled to
# its edge, and the tower below completes the route; the story ends the map. Leaves the hero
# where he was (_globals.chart_route).
play_map() {
    local slot=${1:-3} count=${2:-4} starts ends edges bx by i
    starts=$(_pb_count "Minigame 'mg_chart' starts")
    ends=$(_pb_count "Minigame 'mg_chart' ended")
    edges=$(_pb_count "Scroll map 'mg_chart' stops at the map's edge")
    play_step "sea chart: from the inventory bar"
    _pb_inventory_open "$slot" "$count" mg_chart || fail "a click on the chart's icon did not show the chart"
    log_has "scroll map picture" && fail "a picture of the chart is missing"
    _pb_leave_bar
    play_step "sea chart: the route's start"
    _pb_chart_click "a first click off the harbour was not judged" route_wrong_start $(_pb_chart_point sea)
    _pb_chart_click "the harbour was not hit" route_harbour $(_pb_chart_point harbour)
    _pb_chart_click "the bridge was not hit" route_bridge $(_pb_chart_point bridge)
    play_shot chart
    play_step "sea chart: scrolled down"
    # Resting at the bottom edge scrolls the map down until its last row is on the screen.
    read -r bx by <<<"$(awk -v x="$WIN_X" -v y="$WIN_Y" -v w="$WIN_W" -v h="$WIN_H" 'BEGIN { printf "%d %d", x + w / 2, y + h * 0.985 }')"
    move_pointer "$bx" "$by"
    wait_for 120 _pb_more "Scroll map 'mg_chart' stops at the map's edge" "$edges" || fail "the chart did not scroll to its edge"
    play_step "sea chart: the tower"
    _pb_chart_click "the tower was not hit" route_tower $(_pb_chart_point tower)
    wait_for 30 _pb_more "Minigame 'mg_chart' ended" "$ends" || fail "the story did not end the chart after the tower"
    # The hero's line on the tower plays over the scene; a few frames show it.
    for i in 1 2 3 4 5; do next_frame; done
    play_shot chart-traced
}
