#!/usr/bin/env bash
# The world map and the airship's journey in the running game, played by the walkthrough's
# players (play/maps.sh) with real input. A click on the small map on the room's wall opens
# the map; a click beside every place is counted by the story; a click on the hall stops the
# map and changes the scene to the hall. Back in the room (through the debug link), the map's
# mast leads to the travel scene: the travel map stamps the airship's trail until the story ends
# the journey in the hall, and the mast is gone from the map from then on; Escape closes it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/maps.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
PLAY_SHOTS="$WORK/shots"
lua() { run_script "$1"; }
scene_is() {
    lua "e2e('scene ' .. tostring(sendcmd('game', 'GetCurrentSceneName')))"
    e2e_log "scene $1"
}
back_to_the_room() {
    _pb_mark_scene
    lua "sendcmd('scenemanager', 'GoToScene', 'room')"
    _pb_wait_scene room
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening
wait_for 30 scene_is room || fail "the room is not the current scene"

T0=$SECONDS
play_worldmap hall
echo "play_worldmap: $((SECONDS - T0)) s"
wait_for 30 scene_is hall || fail "the hall is not the current scene"
lua "e2e('misses ' .. tostring(_globals.map_misses))"
wait_for 10 e2e_log "misses 1" || fail "the story did not hear the else event"

back_to_the_room
T0=$SECONDS
play_trail
echo "play_trail: $((SECONDS - T0)) s"
log_has "ERROR:.*travel map" && fail "the travel map reported an error"
wait_for 30 scene_is hall || fail "the journey did not end in the hall"
lua "e2e('journey ' .. tostring(_globals.map_journey_done))"
wait_for 10 e2e_log "journey true" || fail "the story did not note the journey"

# The mast takes part no more: its place is beside every place now.
back_to_the_room
step "the map without its mast"
_pb_open_world_map
misses=$(_pb_count "Map click beside every place")
_pb_map_place 0.8 0.66
wait_for 10 _pb_more "Map click beside every place" "$misses" || fail "the mast was still on the map"
ended=$(_pb_count "Minigame 'mg_worldmap' ended")
xdotool key Escape
next_frame
wait_for 30 _pb_more "Minigame 'mg_worldmap' ended" "$ended" || fail "Escape did not close the map"
log_has "ERROR:.*[Mm]ap" && fail "a map game reported an error"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the map's places send their events and change the scene, the journey draws its trail ($SECONDS s)"
