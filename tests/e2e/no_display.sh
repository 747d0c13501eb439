#!/usr/bin/env bash
# Without an X display the render system cannot start: OGRE's exception is printed
# and the program ends with a non-zero status instead of crashing.
. "$(dirname "$0")/lib.sh"
copy_bundle
(cd "$APP" && exec env -u DISPLAY ./drelmo_demo >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
wait_exit 60
[ "$STATUS" -ne 0 ] || fail "exit status 0 without a display"
grep -q "An exception has occured: " "$WORK/stderr" || fail "no exception message on standard error"
grep -q "AddressSanitizer\|Segmentation" "$WORK/stderr" && fail "the program crashed"
echo "PASS: no display is reported"
