/*
 * Runs the application and turns the outcome into an exit code: 0 for success, 1 when go() fails
 * or throws an Ogre exception, 2 when only the user data directory is missing.
 */
#include <iostream>
#include <OgreException.h>
#include "RuvoApp.h"

int main(int argc, char** argv)
{
    int status = 0;
    RuvoApp app;
    app.SetDebugLinkPort(RuvoApp::DebugLinkPortFromArguments(argc, argv));
    try {
        if (!app.go())
            status = 1;
    } catch (Ogre::Exception& e) {
        std::cerr << "An exception has occured: " << e.getFullDescription() << std::endl;
        status = 1;
    }
    if (!app.HasUserDataDirectory())
        status = status ? status : 2;
    return status;
}
