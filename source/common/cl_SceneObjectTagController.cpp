/*
 * Registers for ticks of the default clock group and on each one has the installed
 * ISceneObjectTagPoints apply the named bone's tag point to m_SceneNode; without a node it does
 * nothing.
 */
#include "common/cl_SceneObjectTagController.h"
#include "common/ISceneObjectTagPoints.h"
#include "common/Registration.h"
#include "common/Seam.h"

cl_SceneObjectTagController::cl_SceneObjectTagController()
{
    RegisterClockListenerIfAny(this, "default", 1);
}

cl_SceneObjectTagController::~cl_SceneObjectTagController()
{
    UnregisterClockListenerIfAny(this);
}

void cl_SceneObjectTagController::Update(float)
{
    if (!m_SceneNode)
        return;
    if (ISceneObjectTagPoints* tagPoints = cl_Seam<ISceneObjectTagPoints>::Get())
        tagPoints->ApplyTagPoint(m_SceneObjectName, m_SlaveObjectName, m_BoneName, m_SceneNode);
}
