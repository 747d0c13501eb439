# Shared helpers of the end-to-end tests: run the real program from a copy of the
# bundle with a fresh home folder, on an X server of the script's own, so that the
# end-to-end tests can run side by side without clicking into each other's windows.
set -u
# Now and then, right after the book has turned a page, the game stops reacting: software GL
# stays inside one frame for good (all its threads busy in one draw), or the book takes no more
# clicks. Not understood yet. A run that fails that way gets one more attempt, with the game's
# stacks printed first; any other failure fails at once.
if [ -z "${RUVO_E2E_ATTEMPT:-}" ]; then
    RUVO_E2E_ATTEMPT=1 bash "$0" "$@"
    attempt_status=$?
    if [ "$attempt_status" -eq 75 ]; then
        echo "note: the game stopped reacting (see above); the run is made once more"
        RUVO_E2E_ATTEMPT=2 bash "$0" "$@"
        attempt_status=$?
    fi
    exit "$attempt_status"
fi
BUNDLE=${1:?bundle directory}
BUILD_DIR=$(dirname "$BUNDLE")
XCLOSE="$BUILD_DIR/ruvo_xclose"
WORK=$(mktemp -d /tmp/ruvo_e2e.XXXXXX)
export HOME="$WORK/home"
mkdir -p "$HOME"
USERDIR="$HOME/Library/Application Support/Quenfold Demo"
export ALSOFT_DRIVERS=null
PID=""
XVFB_PID=""

cleanup() {
    if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill -9 "$PID" 2>/dev/null; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
    # RUVO_E2E_KEEP=1 keeps the run's folder (log, screenshots) for a look afterwards.
    if [ -n "${RUVO_E2E_KEEP:-}" ]; then echo "kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

# The server picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 300); do
    grep -q . "$WORK/display" 2>/dev/null && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
done
grep -q . "$WORK/display" 2>/dev/null || { echo "FAIL: no X server could be started: $(cat "$WORK/xvfb.log")"; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"

fail() {
    echo "FAIL: $*"
    if [ -f "$USERDIR/yorv.log" ]; then
        # Size and head too: a line missing from the middle of the log is otherwise hard to place.
        echo "--- yorv.log: $(wc -l <"$USERDIR/yorv.log") lines, $(wc -c <"$USERDIR/yorv.log") bytes; head"
        head -n 15 "$USERDIR/yorv.log"
        echo "--- yorv.log (tail)"; tail -n 40 "$USERDIR/yorv.log"
    fi
    if [ -f "$WORK/stderr" ]; then echo "--- stderr (tail)"; tail -n 40 "$WORK/stderr"; fi
    # 75: the game stopped reacting on the first attempt, which gets a second one.
    if [ -n "${STALLED:-}" ] && [ "$RUVO_E2E_ATTEMPT" = 1 ]; then exit 75; fi
    exit 1
}

# Copies the bundle so a test may change it without touching the build.
copy_bundle() {
    cp -a "$BUNDLE" "$WORK/app"
    APP="$WORK/app"
}

start_game() {
    (cd "$APP" && exec ./drelmo_demo >"$WORK/stdout" 2>"$WORK/stderr") &
    PID=$!
}

# Starts the program with its debug link on a free port (PORT), with the developer's client
# (CLIENT) at hand for run_script.
start_game_with_debug_link() {
    CLIENT="$BUILD_DIR/ruvo-debuglink"
    [ -x "$CLIENT" ] || fail "the client $CLIENT is not built"
    PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    (cd "$APP" && exec ./drelmo_demo --debug-link="$PORT" >"$WORK/stdout" 2>"$WORK/stderr") &
    PID=$!
}

# run_script LUA: runs a script in the game through the debug link.
run_script() { "$CLIENT" --port "$PORT" exec "$1" >>"$WORK/client" 2>&1 || fail "the debug link did not run: $1"; }

# With the debug link: returns once the game has answered a request in its frame loop, so the
# game has taken in all input sent before the call, whatever the machine's speed.
next_frame() {
    "$CLIENT" --port "$PORT" get-active >/dev/null 2>"$WORK/next_frame.err" && return 0
    stacks_of_the_game
    STALLED=1
    fail "the debug link did not answer: $(cat "$WORK/next_frame.err")"
}

# Where a game that stopped answering stands: its main thread's stack, when gdb is at hand
# (all threads in the run's folder, kept with RUVO_E2E_KEEP=1).
stacks_of_the_game() {
    [ -n "$PID" ] && command -v gdb >/dev/null || return 0
    local game
    game=$(pgrep -P "$PID" drelmo_demo || echo "$PID")
    top -H -b -n 1 -p "$game" 2>/dev/null | head -n 20 >"$WORK/threads.txt"
    timeout 120 gdb -p "$game" -batch -ex "thread apply all bt 40" >"$WORK/stacks.txt" 2>/dev/null
    echo "--- the game's main thread"
    awk '/^Thread 1 /,/^$/' "$WORK/stacks.txt" | grep "^#" | head -n 40
}

# With the debug link: ends chapter 1's opening, which its task starts with the game's clock
# and which moves the camera, fades and takes clicks to skip its steps, and waits until the
# task knows it is over.
end_the_opening() {
    local i
    for i in $(seq 60); do
        run_script "for i = 1, 8 do sendcmd('game', 'AbortSequence', -1) end e2e('opening over: ' .. tostring(_globals.sequence_demo_done))"
        e2e_log "opening over: true" && return 0
    done
    fail "chapter 1's opening did not end"
}

# Starts the program from another working directory than the application directory.
start_game_from() {
    (cd "$1" && exec "$APP/drelmo_demo" >"$WORK/stdout" 2>"$WORK/stderr") &
    PID=$!
}

# Closes the window of a running program and checks that it ends with status 0.
close_game() {
    "$XCLOSE" Quenfold || fail "the window could not be found"
    wait_exit 30
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS after closing the window"
}

# Starts the program, waits for its first frame and closes it again.
run_once() {
    start_game
    wait_for 60 log_has "First frame rendered" || fail "no frame was rendered"
    close_game
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local limit=$1; shift
    local i=0
    while [ $i -lt $((limit * 10)) ]; do
        if "$@"; then return 0; fi
        sleep 0.1; i=$((i + 1))
    done
    return 1
}

# e2e_log TEXT: a line a fixture's state charts write to standard error ("e2e TEXT").
e2e_log() { grep -qF -- "e2e $1" "$WORK/stderr"; }
log_has() { [ -f "$USERDIR/yorv.log" ] && grep -q -- "$1" "$USERDIR/yorv.log"; }
exited() { ! kill -0 "$PID" 2>/dev/null; }

# Waits for the program to end and sets STATUS to its exit status.
wait_exit() {
    local limit=$1
    wait_for "$limit" exited || fail "the program did not exit within $limit s"
    wait "$PID"; STATUS=$?
    PID=""
}

# move_pointer X Y: moves the pointer to a screen point and waits until the server has it
# there. (xdotool's --sync waits until the pointer has left where it was, which takes its full
# 15 s when it was at the point already.)
move_pointer() {
    local X Y SCREEN WINDOW i
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ] && return 0
    xdotool mousemove "$1" "$2"
    for i in $(seq 100); do
        eval "$(xdotool getmouselocation --shell)"
        [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ] && return 0
        sleep 0.1
    done
    fail "the pointer did not reach $1,$2 (it is at $X,$Y)"
}

# step TEXT: says what the script does next, with the seconds since it began, so a run that
# is stopped from outside shows where it stood.
step() { echo "[${SECONDS} s] $*"; }

# Finds the game's window, sets WIN, WIN_X, WIN_Y, WIN_W and WIN_H and focuses it.
find_the_window() {
    WIN=$(xdotool search --name '^Quenfold$' | head -n 1)
    [ -n "$WIN" ] || fail "the window could not be found"
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
    echo "window $WIN_W x $WIN_H at $WIN_X,$WIN_Y"
    xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
}

# With the window focused: presses Space until the start splash has ended. A press cuts a
# picture short once it has faded in; presses before that do nothing. Nothing to do when the
# data has no start splash or it has ended already.
skip_the_splash() {
    log_has "Minigame 'startsplash' starts" || return 0
    local i=0
    while ! log_has "Minigame 'startsplash' ended"; do
        [ $i -lt 600 ] || fail "the start splash did not end"
        xdotool key space
        sleep 0.2
        i=$((i + 1))
    done
}

# Finds and focuses the window (find_the_window), skips the start splash and presses Escape
# over the window's middle: the game starts behind the main menu, and Escape leaves it for
# the game once a scene is shown. A movie playing then (chapter 1's opening plays one while
# the menu is up) takes the Escape itself: the key is pressed again until the log shows the
# game's state (3).
leave_the_menu() {
    find_the_window
    move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
    skip_the_splash
    sleep 0.5
    local i states movies
    for i in 1 2 3 4 5; do
        states=$(grep -c "Application state 3" "$USERDIR/yorv.log")
        movies=$(grep -c "Escape stops the movie" "$USERDIR/yorv.log")
        xdotool key Escape
        wait_for 30 escape_taken "$states" "$movies" || continue
        [ "$(grep -c "Application state 3" "$USERDIR/yorv.log")" -gt "$states" ] && return 0
    done
    fail "Escape did not leave the main menu"
}
escape_taken() {
    [ "$(grep -c "Application state 3" "$USERDIR/yorv.log")" -gt "$1" ] ||
        [ "$(grep -c "Escape stops the movie" "$USERDIR/yorv.log")" -gt "$2" ]
}

# click X Y: a left click at a point of the window given in fractions of its size.
click() {
    local px py
    px=$(awk -v f="$1" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + f * w }')
    py=$(awk -v f="$2" -v h="$WIN_H" -v o="$WIN_Y" 'BEGIN { printf "%d", o + f * h }')
    move_pointer "$px" "$py"
    settle
    xdotool click 1
    [ -z "${PORT:-}" ] || next_frame
}

# Lets the game take in the input sent so far: a frame of its own with the debug link, which
# holds on a loaded machine too, else a short pause.
settle() { if [ -n "${PORT:-}" ]; then next_frame; else sleep 0.3; fi; }

# Screen positions of the main menu's entries (fractions of a 1280 x 1024 window), worked out
# from the book's meshes and the demo's pages; the book's rendering test checks each of them.
. "$(dirname "${BASH_SOURCE[0]}")/menu_positions.txt"

# menu_click NAME: a left click on the entry whose position is MENU_<NAME>.
menu_click() {
    local var="MENU_$1"
    [ -n "${!var:-}" ] || fail "no menu position $var"
    local x y
    read -r x y <<<"${!var}"
    # A move just before the click: the menu finds the entry under the mouse on moves.
    move_pointer "$(awk -v f="$x" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + f * w + 3 }')" \
        "$(awk -v f="$y" -v h="$WIN_H" -v o="$WIN_Y" 'BEGIN { printf "%d", o + f * h + 2 }')"
    settle
    click "$x" "$y"
}

# The book's page turns (and its opening) that have ended, by the line the menu logs for each.
menu_turns() { grep -c "Main menu: turned to" "$USERDIR/yorv.log" 2>/dev/null || true; }
# menu_turn ACTION...: runs the action (a click or a key) and waits until the page turn it
# starts has ended: a second of the menu's clock, which takes at most 0.1 s per frame, so slow
# software rendering stretches it; a click during a turn would find the sheet in the air.
menu_turn() {
    local before
    before=$(menu_turns)
    "$@"
    wait_for 90 bash -c "[ \"\$(grep -c 'Main menu: turned to' '$USERDIR/yorv.log')\" -gt $before ]" ||
        { STALLED=1; stacks_of_the_game; fail "the book did not turn after: $*"; }
}

# Escape during play brings the book back as the pause menu (pressed again while a scene is
# still coming in and takes no keys).
pause_menu() {
    local turns states i
    turns=$(menu_turns)
    for i in 1 2 3 4 5; do
        states=$(grep -c "Application state 1" "$USERDIR/yorv.log")
        xdotool key Escape
        # Two frames of the game: the key has been taken by then, or was lost while a scene
        # was coming in; pressing again too early would close the menu again.
        next_frame
        next_frame
        wait_for 30 bash -c "[ \"\$(grep -c 'Application state 1' '$USERDIR/yorv.log')\" -gt $states ]" && break
    done
    wait_for 90 bash -c "[ \"\$(grep -c 'Main menu: turned to' '$USERDIR/yorv.log')\" -gt $turns ]" ||
        fail "Escape did not bring the pause menu"
}

# With the main menu up (the start splash is skipped first): a click opens the closed book at
# its main page; "New game" turns to the chapter page, where chapter 1 is chosen already, and
# "Start" begins it.
start_new_game_from_menu() {
    find_the_window
    move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
    skip_the_splash
    wait_for 60 log_has "Application state 1" || fail "the main menu did not show"
    settle
    menu_turn menu_click OPEN
    menu_turn menu_click NEW_GAME
    menu_click START
}

# start_chapter_by_link [CHAPTER]: starts a chapter (chapter 1 by default) the way a game author
# does, through the debug link (start_game_with_debug_link); the hub carries it out on its next
# tick on which the player may interact, behind the main menu.
start_chapter_by_link() { run_script "sendcmd('game', 'StartChapter', '${1:-chapter1}')"; }
