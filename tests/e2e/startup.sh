#!/usr/bin/env bash
# The real program starts on the demo data with a fresh home folder, sets itself up,
# renders frames and exits with status 0 when its window is closed.
. "$(dirname "$0")/lib.sh"
copy_bundle
# A value other than the default shows that the program stores what it read.
sed -i 's|<fpscap>100</fpscap>|<fpscap>57</fpscap>|' "$APP/config.xml"
grep -q "<fpscap>57</fpscap>" "$APP/config.xml" || fail "the test bundle's config.xml has no fpscap to change"
start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered"
[ -d "$USERDIR" ] || fail "the user data directory was not created"
for line in "Setup Resources:" "Configure:" "Init Ogre:" "Set the timeflow" "Init sound" "Load savegames" \
            "Init scene manager" "Init character manager" "Init item manager" "*** Initializing OIS ***" \
            "Load Resources:" "load resources"; do
    grep -qF -- "$line" "$USERDIR/yorv.log" || fail "yorv.log lacks the set-up line '$line'"
done
grep -q "<fpscap>57</fpscap>" "$USERDIR/config.xml" || fail "config.xml lacks the bundle's fpscap 57"
grep -q "<unlocked_chapter1>true</unlocked_chapter1>" "$USERDIR/config.xml" || fail "config.xml lacks unlocked_chapter1"
[ -f "$USERDIR/ogre.cfg" ] || fail "ogre.cfg was not written"
sleep 1
exited && fail "the program ended by itself"
"$XCLOSE" Quenfold || fail "the window could not be found"
wait_exit 30
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS after closing the window"
echo "PASS: start-up, frames and shutdown"
