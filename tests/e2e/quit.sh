#!/usr/bin/env bash
# The program quits with status 0 on Ctrl+Q typed into its window, and on the
# "quit" command sent from a script.
. "$(dirname "$0")/lib.sh"
copy_bundle

start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered"
WIN=$(xdotool search --name '^Quenfold$' | head -n 1)
[ -n "$WIN" ] || fail "the window could not be found"
xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
sleep 0.5
xdotool key --window "$WIN" --clearmodifiers ctrl+q 2>/dev/null || true
xdotool key ctrl+q
wait_exit 30
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS after Ctrl+Q"

# A script that asks to quit as soon as scripts run: the first frame is the last.
rm -rf "$USERDIR"
printf '\nsendcmd("ruvo", "quit")\n' >> "$APP/ruvpdata/Functions.lua"
start_game
wait_exit 60
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS after the scripted quit"
log_has "load resources" || fail "the scripted quit ended the program before its set-up"
echo "PASS: Ctrl+Q and the scripted quit end the program cleanly"
