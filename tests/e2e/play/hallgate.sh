# The gate in the hall (play_hallgate): the rusty key's animation game.
. "$(dirname "${BASH_SOURCE[0]}")/pb_support.sh"

# play_hallgate: the key on the hall's floor, and the gate it swings.
# Needs: the hall, the hero free, the key on the floor on the screen, the gate not swung yet.
# A click on the key makes the hero's logic start the gate's animation game, which plays the
# gate's "open" to its end, reports "done" to the story and ends by itself; the hero takes the
# key meanwhile. Leaves the hero in the hall
# (_globals.hall_gate_swung; the key in the inventory).
play_hallgate() {
    local ends i
    ends=$(_pb_count "Minigame 'mg_hall_gate' ended")
    play_step "hall gate: a click on the key"
    # The key's dark brass on the grey floor: a few pixels, found in a screenshot at rest.
    _pb_start_by_colour 'srgb(26,22,9)' 1% 40 mg_hall_gate "the key on the hall's floor"
    play_step "hall gate: the gate swings"
    for i in 1 2 3; do next_frame; done
    play_shot hallgate
    wait_for 60 _pb_more "Minigame 'mg_hall_gate' ended" "$ends" || fail "the gate's animation game did not end by itself"
    log_has "the scene has no entity 'ao_hall_gate'" && fail "the hall has no gate to swing"
    for i in 1 2 3 4 5; do next_frame; done
}
