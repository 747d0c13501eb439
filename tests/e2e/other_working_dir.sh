#!/usr/bin/env bash
# Started from another working directory, the program finds its data through the application
# directory. Its bundle has no "fpscap" preference: "100" is stored before the first frame.
. "$(dirname "$0")/lib.sh"
copy_bundle
sed -i '/<fpscap>/d' "$APP/config.xml"
mkdir -p "$WORK/elsewhere"
start_game_from "$WORK/elsewhere"
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered when started from another folder"
log_has "Added resource location '$APP/gamedata/interface/fonts'" \
    || fail "the resource location of resources.cfg was not taken relative to the application directory"
log_has "ERROR:" && fail "errors were logged when started from another folder"
grep -q "<fpscap>100</fpscap>" "$USERDIR/config.xml" || fail "config.xml lacks the default fpscap 100"
close_game
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "files were written into the working directory"
echo "PASS: started from another folder, the program finds its data"
