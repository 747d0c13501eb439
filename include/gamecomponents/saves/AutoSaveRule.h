#pragma once
#include <string>

// One frame of the autosave timer, on whole seconds of played time. setting is the preference
// "autosave" (the interval; empty, text or below 10 switch autosave off, and the quiet-moment
// mark then stays as it was). quietSince is the second the current quiet moment began, -1
// while the game is not quiet; it is kept up to date here. True when the autosave is due: more
// than the interval since the last save or load, and quiet for more than 3 seconds.
bool AutoSaveDue(const std::string& setting, int now, int lastSavePlayed, bool quiet, int& quietSince);

// Whether two paths name the same file once backslashes are slashes (a trailing slash added to
// both, as OGRE's standardisePath does).
bool SameSavePath(const std::string& a, const std::string& b);
