-- Game-wide script functions of the demo game, for a run that starts in chapter 1 and is watched.

-- True when the player chose the easiest difficulty.
function iseasy()
    return difficulty == 1
end

-- Test runs read what the fixture's state charts report from standard error, one line each:
-- the game's own log file only takes warnings and errors.
function e2e(text)
    io.stderr:write("e2e " .. text .. "\n")
    io.stderr:flush()
end

-- The watcher (tasks/e2e_watcher.xml) polls every 0.25 s of the game's time and writes each
-- change of what it watches as "e2e watch <name>=<value> at <poll>". The game's time is told in
-- polls: all of them are sent at the start, poll k with a delay of k * 0.25 s, so poll k comes on
-- the first tick at which that much of the game's time has passed, and with ticks of at most
-- 0.1 s (set here) no more than 0.1 s later.
local e2e_seen = {}
local e2e_scheduled = 1200
e2e_polls = 0

local function e2e_report(name, value)
    value = tostring(value)
    if e2e_seen[name] ~= value then
        e2e_seen[name] = value
        e2e(string.format("watch %s=%s at %d", name, value, e2e_polls))
    end
end

function e2e_watch_start(watcher)
    e2e_seen = {}
    e2e_polls = 0
    sendcmd("gametime", "SETMAXCAP", "default", 0.1)
    for poll = 1, e2e_scheduled do
        sendcmd("poolmanager", "SendToAssetDelayed", watcher, "e2e.Poll", poll, poll * 0.25)
    end
end

function e2e_watch_poll(watcher, poll)
    e2e_polls = poll
    e2e_report("caller", sendcmd("game", "GetSequenceCaller", -1) or "none")
    e2e_report("dialog", sendcmd("game", "IsDialogActive"))
    e2e_report("opening", sendcmd("poolmanager", "AssetInState", "tasks_sequence_demo", "opening"))
    e2e_report("done", _globals.sequence_demo_done)
    e2e_report("goodbyes", _globals.innkeeper_goodbyes)
    -- The opening leaves the camera at the table: the fixed shot again, for fixed screen positions.
    if _globals.sequence_demo_done and not e2e_overview_again then
        e2e_overview_again = true
        sendcmd("camera", "ActivateShot", "overview")
        e2e("overview again")
    end
    -- Past the scheduled ones (five minutes of the game) it goes on polling, less exactly.
    if poll >= e2e_scheduled then
        sendcmd("poolmanager", "SendToAssetDelayed", watcher, "e2e.Poll", poll + 1, 0.25)
    end
end
