# The gate in the hall (play_hallgate): the rusty key's animation game.
. "$(dirname "${BASH_SOURCE[0]}")/pb_support.sh"

# play_hallgate: the key on the hall's floor, and the gate it swings.
# Needs: the hall, the hero free, the key on the floor on the screen, the gate not swung yet.
# A click on the key makes the hero's logic start the gate's animation game, which plays the
# gate's "open" to its end, reports "done" to the story and ends by itself; the hero takes the
# key meanwhile. Leaves the hero in the hall
# (_globals.hall_gate_swung; the key in the inventory).
play_hallgate() {
    local starts ends at i
    starts=$(_pb_count "Minigame 'mg_hall_gate' starts")
    ends=$(_pb_count "Minigame 'mg_hall_gate' ended")
    play_step "hall gate: a click on the key"
    # The key's dark brass on the grey floor: a few pixels, found in a screenshot at rest.
    for i in 1 2 3 4 5; do
        at=$(_pb_find_colour 'srgb(26,22,9)' 1% 40) || fail "the key was not found on the hall's floor"
        _pb_move $at
        xdotool click 1
        next_frame
        wait_for 10 _pb_more "Minigame 'mg_hall_gate' starts" "$starts" && break
    done
    _pb_more "Minigame 'mg_hall_gate' starts" "$starts" || fail "a click on the key did not start the gate's game"
    play_step "hall gate: the gate swings"
    for i in 1 2 3; do next_frame; done
    play_shot hallgate
    wait_for 60 _pb_more "Minigame 'mg_hall_gate' ended" "$ends" || fail "the gate's animation game did not end by itself"
    log_has "the scene has no entity 'ao_hall_gate'" && fail "the hall has no gate to swing"
    for i in 1 2 3 4 5; do next_frame; done
}
