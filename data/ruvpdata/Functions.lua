-- Game-wide script functions of the demo game.

-- True when the player chose the easiest difficulty.
function iseasy()
    return difficulty == 1
end
