#pragma once
#include <string>
#include "common/Seam.h"

class TiXmlElement;
namespace Ogre {
class Camera;
}

enum en_RuvoState {
    RUVOSTATE_NONE = 0,
    RUVOSTATE_MAINMENU = 1,
    RUVOSTATE_LOADING = 2,
    RUVOSTATE_INGAME = 3,
    RUVOSTATE_SCREENSAVER = 4,
    RUVOSTATE_STARTSPLASH = 5,
    RUVOSTATE_ENDSPLASH = 6,
    RUVOSTATE_EASY = 7,
};

// What the game's parts ask of the application object: its state, quitting, the debug switch
// and the debug views only it can give. The application installs itself through cl_Seam<IGameApplication>;
// without it these requests are skipped.
class IGameApplication {
public:
    virtual void Quit() = 0;
    virtual void GoToState(en_RuvoState state) = 0;
    virtual en_RuvoState GetState() const = 0;
    // What the mouse picks now, for debug snapshots.
    virtual void CurrentPickStateToXml(TiXmlElement* element) = 0;
    // Saves what the main viewport shows as <prefix>.png; false when there is no window.
    virtual bool SaveScreenshot(const std::string& prefix) = 0;
    // Full-window views (movies, minigames): the window shows the camera over a black
    // background, and RestoreCamera brings back the camera shown before.
    virtual void SetCamera(Ogre::Camera* camera) {}
    virtual void RestoreCamera() {}
    // The engine's one debug switch: on while the debug link runs (the program's --debug-link
    // argument or the preference "debuglinkport"). Developer shortcuts work only then.
    virtual bool IsDebugSwitchOn() const { return false; }

protected:
    ~IGameApplication() = default;
};
