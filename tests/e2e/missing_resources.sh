#!/usr/bin/env bash
# Without resources.cfg the set-up fails with OGRE's exception on standard error
# and a non-zero exit status.
. "$(dirname "$0")/lib.sh"
copy_bundle
rm -f "$APP/resources.cfg"
start_game
wait_exit 60
[ "$STATUS" -ne 0 ] || fail "exit status 0 although resources.cfg is missing"
grep -q "An exception has occured: " "$WORK/stderr" || fail "no exception message on standard error"
grep -q "resources.cfg" "$WORK/stderr" || fail "the message does not name resources.cfg"
echo "PASS: missing resources.cfg is reported"
