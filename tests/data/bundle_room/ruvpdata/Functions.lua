-- Game-wide script functions of the demo game, for a run that starts in chapter 1.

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
