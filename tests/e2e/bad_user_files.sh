#!/usr/bin/env bash
# The player's files survive bad input: a damaged config.xml is kept aside and reported while
# the other file (ogre.cfg) is left alone, a damaged ogre.cfg is kept aside the same way, and a
# config.xml nested 100,000 elements deep is refused with a logged error instead of crashing
# every start.
. "$(dirname "$0")/lib.sh"
copy_bundle
run_once
[ -f "$USERDIR/ogre.cfg" ] || fail "ogre.cfg was not written"
OGRE_BEFORE=$(stat -c '%i %Y' "$USERDIR/ogre.cfg"; md5sum < "$USERDIR/ogre.cfg")

printf '<config><language>en</language><music>10</config' > "$USERDIR/config.xml"
rm -f "$USERDIR/yorv.log"  # the last run's log would answer the waits below
start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered with a damaged config.xml"
[ "$(cat "$USERDIR/config.xml.damaged" 2>/dev/null)" = "<config><language>en</language><music>10</config" ] \
    || fail "the damaged config.xml was not kept as config.xml.damaged"
log_has "ERROR:.*config.xml' cannot be read (malformed XML in row 1, column [0-9]*); it is kept as '.*config.xml.damaged'" \
    || fail "the damaged config.xml was not reported in yorv.log"
grep -q "<music>80</music>" "$USERDIR/config.xml" || fail "the defaults did not replace the damaged settings"
OGRE_AFTER=$(stat -c '%i %Y' "$USERDIR/ogre.cfg"; md5sum < "$USERDIR/ogre.cfg")
[ "$OGRE_BEFORE" = "$OGRE_AFTER" ] || fail "ogre.cfg was written again although nothing in it changed"
close_game

# OGRE's settings likewise: kept aside, reported, replaced by usable ones.
printf 'Render System=\xff\n[\n' > "$USERDIR/ogre.cfg"
rm -f "$USERDIR/yorv.log"
start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered with a damaged ogre.cfg"
[ "$(cat "$USERDIR/ogre.cfg.damaged" 2>/dev/null)" = "$(printf 'Render System=\xff\n[')" ] \
    || fail "the damaged ogre.cfg was not kept as ogre.cfg.damaged"
log_has "ERROR:.*ogre.cfg' cannot be read (.*); it is kept as '.*ogre.cfg.damaged'" \
    || fail "the damaged ogre.cfg was not reported in yorv.log"
grep -q "^Render System=OpenGL Rendering Subsystem$" "$USERDIR/ogre.cfg" || fail "no usable ogre.cfg was written"
close_game

# A video mode this display lacks is no damage: the file is updated, not moved aside.
sed -i 's/^Video Mode=.*/Video Mode=12345 x 67/' "$USERDIR/ogre.cfg"
rm -f "$USERDIR/yorv.log"
start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered with an unknown video mode"
[ -e "$USERDIR/ogre.cfg.damaged-2" ] && fail "an ogre.cfg with an unknown video mode was moved aside"
grep -q "^Video Mode=12345 x 67" "$USERDIR/ogre.cfg" && fail "the unknown video mode stayed in ogre.cfg"
close_game

rm -rf "$USERDIR"
mkdir -p "$USERDIR"
python3 -c 'import sys; sys.stdout.write("<config>" * 100000)' > "$USERDIR/config.xml"
start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered with a deeply nested config.xml"
log_has "ERROR:XML '.*config.xml' is refused: its elements nest deeper than" \
    || fail "the deeply nested config.xml was not refused in yorv.log"
[ "$(stat -c %s "$USERDIR/config.xml.damaged")" -eq 800000 ] || fail "the nested config.xml was not kept aside"
close_game
echo "PASS: damaged and absurdly nested preferences are kept aside and reported"
