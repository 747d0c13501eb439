#!/usr/bin/env bash
# The world map and the airship's journey in the running game, with real input. The map is
# opened by a click on the small map on the room's wall (later the hero's logic hears that
# interaction through the debug link, wherever the hero is). A click beside every place is
# counted by the story; a click on the hall stops the map and changes the scene to the hall.
# Opened again there, a click on the airship's mast leads to the travel scene: the travel map
# stamps the airship's trail until the story ends the journey in the hall, and the mast is gone
# from the map from then on.
#
# The map lies centred over the scene, 0.9 of the window's height high and as wide at 4:3, so
# a place at fractions (fx, fy) of its picture is at 0.05 + 0.9 fx, 0.05 + 0.9 fy of the window.
# Every click reaches the game in a frame of its own (it waits for an answer of the debug link).
. "$(dirname "$0")/lib.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }
open_map() { lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_worldmap')"; }
# place FX FY: the window point of a place on the map picture.
press_place() {
    local px py
    px=$(awk -v f="$1" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + (0.05 + 0.9 * f) * w }')
    py=$(awk -v f="$2" -v h="$WIN_H" -v o="$WIN_Y" 'BEGIN { printf "%d", o + (0.05 + 0.9 * f) * h }')
    xdotool mousemove "$px" "$py"
    next_frame
    xdotool click 1
    next_frame
}
# seen TEXT N: the log has TEXT in at least N lines.
seen() { [ "$(grep -c -- "$1" "$USERDIR/yorv.log")" -ge "$2" ]; }
starts() { seen "Minigame '$1' starts" "$2"; }
scene_is() {
    lua "e2e('scene ' .. tostring(sendcmd('game', 'GetCurrentSceneName')))"
    e2e_log "scene $1"
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening
wait_for 30 scene_is room || fail "the room is not the current scene"

echo "[$SECONDS s] the map in the room"
# The first time with a click on the small map on the room's back wall: found in a screenshot by
# its parchment colour, once the camera has come to rest (two shots in a row find it alike).
wall_map() {
    next_frame
    import -window root "$WORK/room.png"
    convert "$WORK/room.png" -fill black +opaque '#d8c89a' -fill white -opaque '#d8c89a' -format "%@" info:
}
last="" box=""
for _ in $(seq 30); do
    box=$(wall_map)
    [ -n "$box" ] && [ "$box" = "$last" ] && break
    last=$box
done
[ -n "$box" ] && [ "$box" = "$last" ] || fail "the wall map was not found at rest in the room ($box)"
read -r bw bh bx by <<<"$(echo "$box" | tr 'x+' '  ')"
[ "$bw" -gt 10 ] && [ "$bh" -gt 10 ] || fail "the wall map is too small on screen ($box)"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2))
next_frame
xdotool click 1
next_frame
wait_for 30 starts mg_worldmap 1 || fail "a click on the wall map did not open the map"
# Beside every place (open land between the inn and the hall): the else event.
press_place 0.3 0.2
wait_for 10 log_has "Map click beside every place" || fail "the click beside the places was not taken"
lua "e2e('misses ' .. tostring(_globals.map_misses))"
wait_for 10 e2e_log "misses 1" || fail "the story did not hear the else event"
log_has "Minigame 'mg_worldmap' ended" && fail "a click beside the places ended the map"
# The hall: its event stops the map and the story changes the scene.
press_place 0.5 0.27
wait_for 10 log_has "Map click on the place 'hall'" || fail "the click on the hall was not taken"
wait_for 30 seen "Minigame 'mg_worldmap' ended" 1 || fail "the story did not stop the map"
wait_for 60 log_has "hall_bg.png" || fail "the hall was not loaded"
wait_for 30 scene_is hall || fail "the hall is not the current scene"

echo "[$SECONDS s] the journey"
open_map
wait_for 30 starts mg_worldmap 2 || fail "the map did not open in the hall"
press_place 0.8 0.66
wait_for 10 log_has "Map click on the place 'mast'" || fail "the click on the mast was not taken"
wait_for 60 log_has "travel_bg.png" || fail "the travel scene was not loaded"
wait_for 30 log_has "Minigame 'mg_travel' starts" || fail "the travel map did not start"
# 8 s of flight: some 450 pixels, a mark every 20.
wait_for 120 log_has "Travel map mark 15 at" || fail "the travel map drew no trail ($(grep -c 'Travel map mark' "$USERDIR/yorv.log") marks)"
wait_for 120 log_has "Minigame 'mg_travel' ended" || fail "the story did not end the journey"
log_has "ERROR:.*travel map" && fail "the travel map reported an error"
wait_for 60 scene_is hall || fail "the journey did not end in the hall"
lua "e2e('journey ' .. tostring(_globals.map_journey_done))"
wait_for 10 e2e_log "journey true" || fail "the story did not note the journey"

# The mast takes part no more: its place is beside every place now.
open_map
wait_for 30 starts mg_worldmap 3 || fail "the map did not open again"
press_place 0.8 0.66
wait_for 10 seen "Map click beside every place" 2 || fail "the mast was still on the map"
xdotool key Escape
next_frame
wait_for 30 seen "Minigame 'mg_worldmap' ended" 3 || fail "Escape did not close the map"
log_has "ERROR:.*[Mm]ap" && fail "a map game reported an error"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the map's places send their events and change the scene, the journey draws its trail ($SECONDS s)"
