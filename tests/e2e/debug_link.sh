#!/usr/bin/env bash
# The debug link in the running game, as a game author uses it: the game is started with
# --debug-link on a free port and the developer's client (ruvo-debuglink) asks it for the
# sequences it knows and the ones playing while the chapter's opening runs. A second client
# replaces a listening one, which gets the quit and ends. Without the switch nothing listens.
. "$(dirname "$0")/lib.sh"
FIXTURE="$(cd "$(dirname "$0")/../data/bundle_opening" && pwd)"
copy_bundle
cp -a "$FIXTURE/ruvpdata/." "$APP/ruvpdata/"

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
wait_for 90 e2e_log "room scene.Enter" || fail "the chapter start did not show 'room'"

"$CLIENT" --port "$PORT" get-sequences >"$WORK/sequences" 2>&1 || fail "get-sequences failed: $(cat "$WORK/sequences")"
grep -q "<seqlist>" "$WORK/sequences" || fail "no sequence list came back: $(cat "$WORK/sequences")"
grep -q "#sequences_opening<" "$WORK/sequences" || fail "the list lacks the opening: $(cat "$WORK/sequences")"
"$CLIENT" --port "$PORT" get-active >"$WORK/active" 2>&1 || fail "get-active failed: $(cat "$WORK/active")"
grep -q "activeseqlist" "$WORK/active" || fail "no list of playing sequences came back: $(cat "$WORK/active")"

# A listening tool is replaced by the next one: it receives the quit and ends by itself.
"$CLIENT" --port "$PORT" listen >"$WORK/listen" 2>&1 &
LISTENER=$!
sleep 1
"$CLIENT" --port "$PORT" get-sequences >/dev/null 2>&1 || fail "the second client got no answer"
wait_for 30 bash -c "! kill -0 $LISTENER 2>/dev/null" || fail "the replaced client was not sent away"

close_game
# A client that hangs up after its answer ends its connection with the link's own error line.
if grep -v "Receiving data failed... Stopping." "$WORK/stderr" | grep -q "ERROR\|AddressSanitizer\|runtime error"; then
    fail "errors on stderr"
fi

# Without the switch the game does not listen.
rm -f "$USERDIR/yorv.log"
start_game
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered the second time"
if "$CLIENT" --port "$PORT" --wait 200 get-sequences >/dev/null 2>&1; then fail "the game listened without the switch"; fi
close_game
# A game that takes the request and never answers (frozen, say) does not hang the client: it
# gives up after its --timeout with status 1.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
c, _ = s.accept(); time.sleep(120)' "$WORK/silent_port" &
SILENT=$!
wait_for 30 test -s "$WORK/silent_port" || fail "the silent listener did not start"
timeout 60 "$CLIENT" --port "$(cat "$WORK/silent_port")" --timeout 500 get-active >"$WORK/silent" 2>&1
STATUS=$?
kill "$SILENT" 2>/dev/null
[ "$STATUS" -eq 1 ] || fail "the client did not give up on a silent game (status $STATUS)"
grep -q "no answer from the game within 500 ms" "$WORK/silent" || fail "no word of the silence: $(cat "$WORK/silent")"
echo "PASS: the debug link answers in the running game, is off without its switch, and a silent game does not hang the client"

