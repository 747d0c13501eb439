#pragma once
#include <string>
#include "common/GameTime.h"

// One save game as the save folder lists it and the menus show it.
struct st_SaveGameEntry {
    std::string filename;  // full path
    std::string name;      // display name
    std::string chapter;
    std::string section;
    st_DateTime datetime;  // time stamp 0: the entry holds no save
    int played = 0;        // whole seconds of played time
    int difficulty = 0;
};

// A chapter the new-game menu may offer.
struct st_NewGameEntry {
    std::string chapter;
    std::string name;  // localised title
    bool enabled = true;
};
