/*
 * Plays an animation whose frames are spread over several numbered textures, with one material for
 * each. The current frame selects the material that the pane shows, and the rest of the division
 * selects the cell within that texture. Since the shown material changes, render settings are
 * written to all of them.
 */
#include "graphics/scene/cl_MultitextureAnimatedPatch.h"
#include <OgrePass.h>
#include <OgreTechnique.h>
#include "common/CommonIncludes.h"
#include "graphics/scene/cl_TexturePane.h"

// These materials are not in m_Material, so the cleanup of cl_Patch would not remove them.
cl_MultitextureAnimatedPatch::~cl_MultitextureAnimatedPatch()
{
    ClearFrameMaterials();
}

void cl_MultitextureAnimatedPatch::ClearFrameMaterials()
{
    for (Ogre::MaterialPtr& material : m_FrameMaterials)
        RemoveMaterial(material);
    m_FrameMaterials.clear();
}

// The index goes before the first dot: "walk.png" with 3 becomes "walk3.png", and "walk" becomes
// "walk3".
std::string cl_MultitextureAnimatedPatch::TextureName(const std::string& name, int index)
{
    const std::string::size_type dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    return string_format("%s%i%s", base.c_str(), index, extension.c_str());
}

// With 4 frames per texture and 3 textures, frame 9 is on texture 2. Frame 12 would need texture 3
// and falls back to 0, as negative frames do.
int cl_MultitextureAnimatedPatch::TextureOfFrame(int frame, int framesPerTexture, int textureCount)
{
    if (frame < 0 || framesPerTexture <= 0)
        return 0;
    const int index = frame / framesPerTexture;
    return index < textureCount ? index : 0;
}

void cl_MultitextureAnimatedPatch::SetMultiTexture(const std::string& name, int count)
{
    // Only queues the old textures. They are released after the new materials exist, so a texture
    // used by both stays loaded.
    ClearFrameMaterials();
    for (int i = 0; i < count; ++i) {
        Ogre::MaterialPtr material = CreatePatchMaterial(TextureName(name, i));
        material->load();
        m_FrameMaterials.push_back(material);
    }
    if (m_Pane && !m_FrameMaterials.empty())
        m_Pane->setMaterial(m_FrameMaterials.front());
    // The pane has let go of the old frames: their textures can go.
    ReleaseTextures();
    UpdateMaterial();
    UpdateFrame();
}

void cl_MultitextureAnimatedPatch::SelectFrameMaterial()
{
    if (m_FrameMaterials.empty() || !m_Pane)
        return;
    const int index = TextureOfFrame(m_CurrentFrame, m_FramesPerTexture, static_cast<int>(m_FrameMaterials.size()));
    const Ogre::MaterialPtr& chosen = m_FrameMaterials[static_cast<size_t>(index)];
    if (m_Pane->getMaterial() != chosen)
        m_Pane->setMaterial(chosen);
}

// Selects the material for the current frame first, so callers get the one that belongs to it even
// if the frame has just changed.
Ogre::MaterialPtr cl_MultitextureAnimatedPatch::GetMaterial()
{
    SelectFrameMaterial();
    return m_FrameMaterials.empty() || !m_Pane ? Ogre::MaterialPtr() : m_Pane->getMaterial();
}

void cl_MultitextureAnimatedPatch::UpdateMaterial()
{
    for (const Ogre::MaterialPtr& material : m_FrameMaterials) {
        if (!material->getTechnique(0) || !material->getTechnique(0)->getPass(0))
            continue;
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setSceneBlending(m_AlphaBlending ? Ogre::SBT_TRANSPARENT_ALPHA : Ogre::SBT_REPLACE);
        pass->setDepthWriteEnabled(m_DepthWrite);
        pass->setDepthCheckEnabled(m_DepthCheck);
    }
}

void cl_MultitextureAnimatedPatch::UpdateFrame()
{
    SelectFrameMaterial();
    if (m_FrameMaterials.empty() || m_CurrentFrame < 0 || m_FramesPerTexture <= 0)
        return;
    // With 4 frames per texture, frame 9 is cell 1 of texture 2.
    ApplyFrameTransform(m_Pane ? m_Pane->getMaterial() : Ogre::MaterialPtr(), m_CurrentFrame % m_FramesPerTexture);
}
