#!/usr/bin/env bash
# A user data folder that cannot be written: the program plays on without saving anything.
# As root every folder is writable, so the program then runs as the user "nobody".
. "$(dirname "$0")/lib.sh"
copy_bundle
mkdir -p "$USERDIR"
chmod 555 "$USERDIR"
chmod 755 "$WORK" "$HOME"
RUN=()
if [ "$(id -u)" -eq 0 ]; then
    if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
        cp "$XAUTHORITY" "$WORK/xauth"
        chmod 644 "$WORK/xauth"
        export XAUTHORITY="$WORK/xauth"
    fi
    RUN=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$APP" && exec "${RUN[@]}" ./drelmo_demo >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
found_window() { xdotool search --name '^Quenfold$' >/dev/null 2>&1; }
wait_for 60 found_window || fail "no window appeared"
sleep 2
exited && fail "the program ended although it should play on without saving"
close_game
# No log file can be made there; OGRE's log echoes to standard error, where the failed saves
# of OGRE's settings show once, not once per save.
[ "$(grep -c "ogre.cfg' cannot be saved" "$WORK/stderr")" -eq 1 ] \
    || fail "the unwritable ogre.cfg was not reported exactly once"
[ -z "$(ls -A "$USERDIR")" ] || fail "files appeared in the unwritable folder: $(ls -A "$USERDIR")"
echo "PASS: an unwritable user data folder does not stop the game"
