-- Functions the engine offers every game script.

-- Sends a command to a receiver and returns its out-arguments.
function cmd(receiver, command, ...)
    return sendcmd(receiver, command, ...)
end

-- Logs a text through the "root" receiver.
function log(text)
    sendcmd("root", "log", tostring(text))
end

function quit()
    sendcmd("ruvo", "quit")
end

function getconfig(key)
    return sendcmd("ruvo", "GetConfigValue", key)
end
