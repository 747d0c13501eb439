/*
 * Draws a patch as coloured light or shade over what lies behind it. The setters store their value
 * and rewrite the material, so a value set while there is no material takes effect at the next
 * update that finds one.
 */
#include "graphics/scene/cl_LightPatch.h"
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include "common/Logger.h"

void cl_LightPatch::SetMode(int mode)
{
    m_Mode = mode;
    UpdateMaterial();
}

void cl_LightPatch::SetLightColor(const Ogre::ColourValue& colour)
{
    m_Colour = colour;
    UpdateMaterial();
}

void cl_LightPatch::UpdateMaterial()
{
    Ogre::MaterialPtr material = GetMaterial();
    if (!material || !material->getTechnique(0) || !material->getTechnique(0)->getPass(0))
        return;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    // Light is added to the background: 0.5 at alpha 0.5 over 0.4 gives 0.65. Darkening mixes
    // instead and gives 0.45.
    if (m_Mode == MODE_LIGHT)
        pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE);
    else if (m_Mode == MODE_DARKEN)
        pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    else
        LOG_ERROR("Unknown Lightpatch-Mode!");
    pass->setDepthWriteEnabled(m_DepthWrite);
    pass->setDepthCheckEnabled(m_DepthCheck);
    material->setAmbient(m_Colour);
    material->setDiffuse(m_Colour);
    Ogre::Technique* best = material->getBestTechnique();
    if (!best)
        best = material->getTechnique(0);
    if (!best || best->getNumPasses() == 0 || best->getPass(0)->getNumTextureUnitStates() == 0)
        return;
    Ogre::TextureUnitState* unit = best->getPass(0)->getTextureUnitState(0);
    // The texture is multiplied by the light colour. White only fills the slot of the first
    // source, which is the texture here.
    unit->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, Ogre::ColourValue::White,
                               m_Colour);
    unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, 1.0f, m_Alpha);
}
