/*
 * Decides from played seconds when an autosave is due, and compares save paths in standardised
 * form.
 */
#include "gamecomponents/saves/AutoSaveRule.h"
#include <OgreString.h>
#include <OgreStringConverter.h>

bool AutoSaveDue(const std::string& setting, int now, int lastSavePlayed, bool quiet, int& quietSince)
{
    if (setting.empty())
        return false;
    const int interval = Ogre::StringConverter::parseInt(setting, 0);
    // Text that is no number parses as 0 and so turns autosaving off.
    if (interval < 10)
        return false;
    if (!quiet)
        quietSince = -1;
    else if (quietSince < 0)
        quietSince = now;
    // With interval 60, the last save at 100 and quiet since 158, second 161 is still too early (3
    // > 3 fails) and 162 is due.
    return now - lastSavePlayed > interval && quietSince >= 0 && now - quietSince > 3;
}

bool SameSavePath(const std::string& a, const std::string& b)
{
    return Ogre::StringUtil::standardisePath(a) == Ogre::StringUtil::standardisePath(b);
}
