#!/usr/bin/env bash
# The demo played through, from the main menu to the credits, with real X input only: clicks and
# keys sent with xdotool. The game runs with its debug link on only so that the script can wait
# for a frame of the game (next_frame asks the read-only "get-active"); nothing is changed through
# it. The real demo bundle, not a test fixture.
#
# Each step (play_step) checks what the game did through its log and its saved files and takes a
# screenshot (play_shot) into PLAY_SHOTS, by default <build>/walkthrough, kept after the run; a
# failure says "FAIL at step <name>". The minigames are played by the play_<game> functions of
# tests/e2e/play/*.sh, in the story's order, each where the story offers its game; a function
# that is not there (yet) is skipped with a note.
#
# Usage: walkthrough.sh <build>/bundle
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
for player in "$(dirname "$0")"/play/*.sh; do
    case "$(basename "$player")" in common.sh | dev_*) continue ;; esac
    . "$player"
done
copy_bundle
SAVES="$USERDIR/savegames"
PLAY_SHOTS=${PLAY_SHOTS:-$BUILD_DIR/walkthrough}
mkdir -p "$PLAY_SHOTS"
rm -f "$PLAY_SHOTS"/*.png

# A failure names the step it happened in.
eval "lib_$(declare -f fail)"
fail() {
    echo "FAIL at step ${PLAY_STEP:-start}: $*"
    lib_fail "$*"
}

# --- Helpers -------------------------------------------------------------------------------------

# pixel X Y: the colour "R G B" (0..255) of the screen at a point of the window (fractions).
pixel() {
    local px py
    px=$(awk -v f="$1" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + f * w }')
    py=$(awk -v f="$2" -v h="$WIN_H" -v o="$WIN_Y" 'BEGIN { printf "%d", o + f * h }')
    import -window root -crop "1x1+$px+$py" +repage -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}
# The movies of the demo are colour bars: pure green in the middle of the picture.
movie_shown() {
    local r g b
    read -r r g b <<<"$(pixel 0.5 0.5)"
    [ "${g:-0}" -gt 150 ] && [ "${r:-255}" -lt 80 ] && [ "${b:-255}" -lt 80 ]
}
movie_gone() { ! movie_shown; }
# count TEXT: how often the log holds a line.
count() { grep -c -- "$1" "$USERDIR/yorv.log" 2>/dev/null || true; }
# autosaved PATTERN: the autosave on disk holds the pattern.
autosaved() { [ -s "$SAVES/_autosave.rsg" ] && grep -q -- "$1" "$SAVES/_autosave.rsg"; }
# flag NAME: the pattern of a story flag set to true in a save.
flag() { echo "<$1[^>]*>true<"; }
# box_changed A B X Y W H: more than 50 pixels differ between two shots in a part of the window.
box_changed() {
    local box diff
    box=$(awk -v w="$WIN_W" -v h="$WIN_H" -v x="$3" -v y="$4" -v bw="$5" -v bh="$6" -v ox="$WIN_X" -v oy="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", bw * w, bh * h, ox + x * w, oy + y * h }')
    convert "$1" -crop "$box" +repage "$WORK/crop_a.png"
    convert "$2" -crop "$box" +repage "$WORK/crop_b.png"
    diff=$(compare -metric AE -fuzz 8% "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1)
    [ "${diff:-0}" -gt 50 ]
}
snap() { import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"; }
# play GAME [ARGS]: the player of that minigame (tests/e2e/play/*.sh); every game is played.
play() {
    declare -F "play_$1" >/dev/null || fail "no player for the minigame '$1'"
    "play_$@"
}
# Starts the program (the log of an earlier start is kept aside) and waits for its first frame.
start_the_program() {
    [ -f "$USERDIR/yorv.log" ] && mv "$USERDIR/yorv.log" "$WORK/yorv.$(date +%s%N).log"
    start_game_with_debug_link
    wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
    find_the_window
    move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
}
# load_from_book ENTRY WHAT LOGGED SCENE SHOT: a click on the book's entry ENTRY loads WHAT, and
# the game shows the scene SCENE (LOGGED in the log).
load_from_book() {
    menu_click "$1"
    wait_for 60 log_has "LoadEntry" || fail "$2 was not loaded"
    wait_for 60 log_has "Application state 3" || fail "the game loaded from $2 was not shown"
    wait_for 60 log_has "$3" || fail "the game loaded from $2 is not in the $4"
    sleep 2
    play_shot "$5"
}
# leave_pause_menu: Escape closes the pause menu, back to the game (pressed again while the book
# still turns and takes no keys).
leave_pause_menu() {
    local states i
    states=$(count "Application state 3")
    for i in 1 2 3 4 5; do
        xdotool key Escape
        next_frame
        wait_for 30 bash -c "[ \"\$(grep -c 'Application state 3' '$USERDIR/yorv.log')\" -gt $states ]" && return 0
    done
    fail "Escape did not close the pause menu"
}
# A fresh start of the program, up to the main menu's book opened at its main page.
start_and_open_the_book() {
    start_the_program
    skip_the_splash
    wait_for 60 log_has "Application state 1" || fail "the main menu did not show"
    settle
    menu_turn menu_click OPEN
}
# quit_from_menu: the pause menu's "Quit"; the program ends with status 0.
quit_from_menu() {
    pause_menu
    play_shot "$1"
    menu_click QUIT_INGAME
    wait_exit 90
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS after quitting from the menu"
}

# Screen positions in the room (fractions of the window) under its overview shot: a free spot of
# the floor right of the table and the box the hero's body takes there; the innkeeper's chest.
FLOOR_X=0.80 FLOOR_Y=0.72
FLOOR_BOX="0.75 0.38 0.10 0.36"
KEEPER_X=0.85 KEEPER_Y=0.32
# The main page's resume entry ("sg_quickload", the autosave), at the height of the pause page's
# "Save".
MENU_RESUME="0.700 0.416"
# The cellar's lantern and barrel.
LANTERN_X=0.585 LANTERN_Y=0.39
BARREL_X=0.27 BARREL_Y=0.47

# --- First start: the menu, chapter 1 -------------------------------------------------------------
mkdir -p "$USERDIR"
play_step "start"
start_the_program
wait_for 30 log_has "Minigame 'startsplash' starts" || fail "the start splash did not show"
play_shot start-splash
skip_the_splash
wait_for 60 log_has "Application state 1" || fail "the main menu did not show after the splash"

play_step "closed book"
settle
play_shot menu-book
play_step "open the book"
menu_turn menu_click OPEN
log_has "Main menu: turned to 'MainPage'" || fail "the book did not open at its main page"
play_shot menu-open
play_step "new game"
menu_turn menu_click NEW_GAME
log_has "Main menu: turned to 'NewGame'" || fail "'New game' did not turn to the chapter page"
play_shot menu-new-game
menu_click START
wait_for 60 log_has "Application state 3" || fail "'Start' did not start the game"
wait_for 60 log_has "LoadChapter" || fail "chapter 1 was not loaded"
wait_for 60 log_has "room_bg.png" || fail "the room was not loaded"

# The opening plays the intro movie first: watched to its end, without a key.
play_step "opening: intro movie watched"
wait_for 120 movie_shown || fail "the intro movie did not show"
play_shot intro-movie
wait_for 120 movie_gone || fail "the intro movie did not end"
log_has "Escape stops the movie" && fail "the intro movie was stopped"
# The rest of the opening is clicked through; its end is saved (the chapter's autosave).
play_step "opening: skipped by clicks"
play_shot opening
click "$FLOOR_X" "$FLOOR_Y"
for i in $(seq 400); do
    autosaved "$(flag sequence_demo_done)" && break
    xdotool click 1
    next_frame
done
wait_for 30 autosaved "$(flag sequence_demo_done)" || fail "the opening did not end (no autosave after it)"
grep -q '<currentscene sceneid="room"' "$SAVES/_autosave.rsg" || fail "the autosave after the opening is not of the room"
play_shot opening-over

# The innkeeper: a click on him, the hero walks up and his dialogue opens; a click on the
# choice panel's second line asks for the rumours (their lines show as subtitles), then clicks on
# the last line go back and say goodbye. The goodbye is autosaved, with the topic the rumours
# opened.
play_step "dialogue"
# The choice panel rises from the bottom edge of the picture, above the letterbox bar of a
# 5:4 window, in the right half; its lines are 0.04 apart, the last one's middle 0.035 above the
# panel's bottom edge.
LETTERBOX=$(awk -v w="$WIN_W" -v h="$WIN_H" 'BEGIN { a = w / h; print (a < 4 / 3 ? (1 - a * 3 / 4) / 2 : 0) }')
SECOND_Y=$(awk -v l="$LETTERBOX" 'BEGIN { print 1 - l - 0.075 }')
LAST_Y=$(awk -v l="$LETTERBOX" 'BEGIN { print 1 - l - 0.035 }')
PANEL_X=0.6
# The panel darkens the floor under it (red 47 where the floor has 98): measured along its last
# line, from the middle of the picture to the right, a dark share of about 0.45 against 0.25.
panel_shown() {
    local dark
    dark=$(import -window root -crop "$((WIN_W * 31 / 100))x1+$((WIN_X + WIN_W / 2))+$(awk -v h="$WIN_H" -v o="$WIN_Y" -v y="$LAST_Y" 'BEGIN { printf "%d", o + y * h }')" +repage png:- 2>/dev/null |
        convert - -channel R -separate -threshold 27% -negate -format "%[fx:mean]" info: 2>/dev/null)
    awk -v d="${dark:-0}" 'BEGIN { exit !(d > 0.36) }'
}
panel_gone() { ! panel_shown; }
# The panel rises from its bottom edge, its lines with it, and takes the line under the mouse
# when the mouse moves: a line is chosen once the panel stands still (two frames alike).
panel_at_rest() {
    snap panel_a
    next_frame
    next_frame
    snap panel_b
    ! box_changed "$WORK/panel_a.png" "$WORK/panel_b.png" 0.05 0.55 0.9 0.41
}
choose() {
    local y=$1 what=$2 i k
    for i in 1 2 3 4 5; do
        wait_for 30 panel_at_rest
        # The panel finds its line under the mouse when the mouse moves: from just above it.
        move_pointer $((WIN_X + WIN_W * 6 / 10)) "$(awk -v h="$WIN_H" -v o="$WIN_Y" -v y="$y" 'BEGIN { printf "%d", o + (y - 0.1) * h }')"
        settle
        click "$PANEL_X" "$y"
        # A chosen line closes the panel within a few frames (a second of the game's time).
        for k in $(seq 10); do
            panel_gone && return 0
            next_frame
        done
    done
    fail "a click on the choice panel did not choose $what"
}
click "$KEEPER_X" "$KEEPER_Y"
wait_for 60 panel_shown || fail "a click on the innkeeper did not open his dialogue"
play_shot dialogue-choices
choose "$SECOND_Y" "the rumours"
sleep 1
play_shot dialogue-subtitle
wait_for 60 panel_shown || fail "the rumours' answer did not end"
# After the rumours the panel offers the question about the key and "back"; back at the first
# choices, the last line is the goodbye.
said_goodbye() { autosaved "<innkeeper_goodbyes[^>]*>1\\."; }
choose "$LAST_Y" "to go back"
back_or_goodbye() { panel_shown || said_goodbye; }
wait_for 60 back_or_goodbye ||
    fail "the dialogue did not come back to its first choices"
said_goodbye || choose "$LAST_Y" "the goodbye"
wait_for 60 autosaved "<innkeeper_goodbyes[^>]*>1\\." || fail "the dialogue did not end with a goodbye"
grep -q '<topic idref="topics_innkeeper_rumours_key" active="true"' "$SAVES/_autosave.rsg" ||
    fail "asking for the rumours did not open the topic about the key"
play_shot dialogue-over

# Walking: a click on the floor, the hero goes there. (The innkeeper's last line may still hold
# the stage: a click then skips it, and the next one walks.)
play_step "walk"
move_pointer $((WIN_X + 5)) $((WIN_Y + WIN_H / 2))
settle
snap before_walk
walked() { snap after_walk; box_changed "$WORK/before_walk.png" "$WORK/after_walk.png" $FLOOR_BOX; }
for i in 1 2 3 4 5; do
    click "$FLOOR_X" "$FLOOR_Y"
    wait_for 10 walked && break
done
walked || fail "the hero did not arrive where the floor was clicked"
play_shot walked

# The letter's teaser movie, skipped with Escape: reading the letter from the inventory bar plays it.
# The inventory: the mouse at the bottom edge opens the bar; the hero carries the letter, the
# coins, the task list and the chart, in that order, centred in 16 slots. Reading the letter plays
# the teaser movie; Escape skips it.
INV_Y=0.89
LETTER_X=0.406
# open_inventory_at X: the mouse to the bottom edge (the bar opens), then up onto the icon at X.
open_inventory_at() {
    move_pointer "$(awk -v w="$WIN_W" -v o="$WIN_X" -v x="$1" 'BEGIN { printf "%d", o + x * w }')" $((WIN_Y + WIN_H - 1))
    settle
    move_pointer "$(awk -v w="$WIN_W" -v o="$WIN_X" -v x="$1" 'BEGIN { printf "%d", o + x * w }')" \
        "$(awk -v h="$WIN_H" -v o="$WIN_Y" -v y="$INV_Y" 'BEGIN { printf "%d", o + y * h }')"
    settle
}
play_step "movie skipped"
# The teaser lasts three seconds of the wall clock, which a loaded machine spends in a few
# frames: the movie's start is taken from the log (the player switches to its camera, "SetCamera"),
# frame by frame after the click, and Escape follows the screenshot at once. Should the movie
# still end by itself before the key, the key brings the pause menu, which a second Escape
# closes, and the letter is read again. The goodbye's last line may still be spoken: the bar
# opens once the player may act again.
read_letter() {
    local cameras i
    open_inventory_at "$LETTER_X"
    play_shot inventory
    cameras=$(count "SetCamera")
    click "$LETTER_X" "$INV_Y"
    for i in $(seq 20); do
        [ "$(count "SetCamera")" -gt "$cameras" ] && return 0
        next_frame
    done
    return 1
}
skipped=""
for attempt in 1 2 3; do
    started=""
    for i in $(seq 10); do read_letter && { started=1; break; }; done
    [ -n "$started" ] || fail "reading the letter did not play the teaser"
    skips=$(count "Escape stops the movie")
    pauses=$(count "Application state 1")
    turns=$(menu_turns)
    import -window root "$WORK/teaser.png" 2>/dev/null
    xdotool key Escape
    stopped_or_paused() { [ "$(count "Escape stops the movie")" -gt "$skips" ] || [ "$(count "Application state 1")" -gt "$pauses" ]; }
    wait_for 30 stopped_or_paused || fail "reading the letter played no teaser that Escape stopped (and brought no pause menu)"
    [ "$(count "Escape stops the movie")" -gt "$skips" ] && { skipped=1; break; }
    # The pause menu: closed again once its book has opened.
    wait_for 90 bash -c "[ \"\$(grep -c 'Main menu: turned to' '$USERDIR/yorv.log')\" -gt $turns ]" ||
        fail "the pause menu's book did not open"
    leave_pause_menu
done
[ -n "$skipped" ] || fail "Escape did not stop the teaser (it ended before the key, three times)"
PLAY_SHOT_COUNT=$((PLAY_SHOT_COUNT + 1))
cp "$WORK/teaser.png" "$PLAY_SHOTS/$(printf '%02d' "$PLAY_SHOT_COUNT")-teaser-movie.png"
wait_for 30 movie_gone || fail "the teaser still shows after Escape"
play_shot teaser-skipped

# The minigames the room and the inventory offer: the task list, the sea chart, the dance for
# the coins, the world map (its inn closes it in the room), the airship's journey, which ends in
# the hall.
for game in sheet map dance; do play "$game"; done
play worldmap inn
play trail
log_has "Scene 'hall' loaded" || {
    play_step "hall"
    click 0.03 0.59
    wait_for 90 log_has "Scene 'hall' loaded" || fail "the archway did not lead to the hall"
}
play_shot hall
# The hall's games: the key on its floor swings the gate (and goes into the hero's pocket), the
# cauldron, the puzzle box's four puzzles.
play hallgate
# The puzzle box is found on the pillar's face wherever the hall's camera stands.
for game in panel stones lock fortune; do play "$game"; done
play kopftopf
# Back to the room by the hall's left rim.
# through_rim SCENE X Y WHAT: clicks at a point of the view's rim until the scene SCENE has been
# loaded (a click is taken by a line the hero still speaks, or comes while he may not act yet).
# Once the scene's picture is being loaded no further click is made: in the new scene it would
# lead on.
through_rim() {
    local loads i from
    loads=$(count "Scene '$1' loaded")
    rim_loaded() { [ "$(count "Scene '$1' loaded")" -gt "$loads" ]; }
    for i in 1 2 3 4 5 6 7 8; do
        from=$(($(wc -l <"$USERDIR/yorv.log") + 1))
        click "$2" "$3"
        wait_for 15 rim_loaded "$1" && return 0
        tail -n +"$from" "$USERDIR/yorv.log" | grep -q "Texture '$1_bg" && { wait_for 120 rim_loaded "$1" && return 0; break; }
    done
    fail "$4"
}
hall_to_room() { through_rim room 0.02 0.5 "the hall's left rim did not lead back to the room"; }
play_step "back to the room"
hall_to_room
play_shot room-again
# The painting, in the studio the world map leads to; the studio's rim leads to the hall, the
# hall's to the room.
play_painting
play_step "studio to the room"
through_rim hall 0.01 0.5 "the studio's rim did not lead to the hall"
hall_to_room
# Saving through the pause menu: "Save", the free slot, "Save"; Escape goes back to the game.
play_step "save in a slot"
pause_menu
play_shot pause-menu
menu_turn menu_click SAVE_PAGE
menu_click FREE_SLOT
menu_turn menu_click SAVE
wait_for 30 bash -c "ls '$SAVES'/savegame*.rsg >/dev/null 2>&1" || fail "no save game was written"
SLOT=$(ls "$SAVES"/savegame*.rsg | head -n 1)
grep -q '<currentscene sceneid="room"' "$SLOT" || fail "the save game is not of the room"
grep -q "<innkeeper_goodbyes[^>]*>1\\." "$SLOT" || fail "the save game does not know of the talk with the innkeeper"
play_shot saved
play_step "back to the game"
leave_pause_menu
# The altar table after the save (the second start loads the game from before it); then the
# quit key, Ctrl+Q, ends the program straight from the game.
play altar
play_step "quit with Ctrl+Q"
xdotool key ctrl+q
wait_exit 90
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS after Ctrl+Q"

# --- Second start: the save loaded, chapter 1 finished ---------------------------------------------
play_step "load the save"
start_and_open_the_book
menu_turn menu_click LOAD_PAGE
log_has "Main menu: turned to 'LoadGame'" || fail "'Load' did not turn to the list of saves"
play_shot load-page
load_from_book LOAD "the save" room_bg.png room loaded

# The door's lock: picked by the player (or by its cheat, C three times, when no player is there).
play_step "door"
wait_for 30 find_door || fail "the door is not to be seen"
play doorlock "$DOOR_X" "$DOOR_Y"
sleep 2
play_shot door-open

# Through the open door: chapter 2 begins in the cellar, whose arrival is autosaved.
play_step "chapter 2"
chapters=$(count "LoadChapter")
rm -f "$SAVES/_autosave.rsg"
wait_for 30 find_door || fail "the open door is not to be seen"
click "$DOOR_X" "$DOOR_Y"
wait_for 90 bash -c "[ \"\$(grep -c 'LoadChapter' '$USERDIR/yorv.log')\" -gt $chapters ]" ||
    fail "a click on the open door did not start chapter 2"
wait_for 90 log_has "cellar" || fail "the cellar was not loaded"
wait_for 60 autosaved "<currentchapter>chapter2<" || fail "the cellar was not autosaved"
grep -q '<currentscene sceneid="cellar"' "$SAVES/_autosave.rsg" || fail "the autosave is not of the cellar"
sleep 2
play_shot cellar
play_step "quit again"
quit_from_menu quit-in-cellar

# --- Third start: the autosave resumed, the cellar, the credits ------------------------------------
play_step "resume the autosave"
start_and_open_the_book
play_shot resume-entry
load_from_book RESUME "the autosave" cellar cellar resumed
# Chapter 2 begins with the flint and the tinder in the pocket: taken in hand and combined in the
# inventory bar into a tinderbox, which is used on the lantern.
play combine
play use "$LANTERN_X" "$LANTERN_Y"

# The cellar: the lantern lit and the barrel opened, in any order, end the demo: the credits.
play_step "cellar"
use_until_credits() {
    local i
    for i in 1 2 3 4 5 6 7 8; do
        click "$LANTERN_X" "$LANTERN_Y"
        sleep 1
        click "$BARREL_X" "$BARREL_Y"
        wait_for 5 log_has "Minigame 'credits' starts" && return 0
    done
    return 1
}
use_until_credits || fail "the lantern and the barrel did not end the demo"
play_step "credits"
wait_for 30 log_has "Credits music 'credits_music' starts" || fail "the credits music did not start"
sleep 3
play_shot credits
xdotool key Escape
wait_for 30 log_has "Minigame 'credits' ended" || fail "Escape did not end the credits"
play_step "quit at the end"
quit_from_menu the-end
echo "PASS: the demo played through from the main menu to the credits in $SECONDS s"
