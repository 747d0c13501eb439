#include "graphics/cl_Character.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/Logger.h"

void cl_Character::MoveCloseToPosition(const Ogre::Vector3& position, IActionInitiator* initiator)
{
    // Without a puppet and a navmesh there is no way to walk: the walk fails at once.
    LOG_WARNING("The character cannot walk: it has no body in a scene");
    if (initiator)
        initiator->OnDone(ACTIONRESULT_FAILED);
}
