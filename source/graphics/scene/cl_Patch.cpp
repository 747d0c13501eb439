/*
 * Places a textured pane in front of, on or behind a backdrop's picture, and looks after its
 * material and texture. Setters store their value and pass it on at once through UpdateSceneNode
 * or UpdateMaterial, so a new material can be given all settings again. Textures are shared
 * between patches and counted by handle: CreatePatchMaterial counts up, RemoveMaterial queues the
 * handles, and ReleaseTextures counts down and unloads. That last step has to wait until the pane
 * has let go of the old material.
 */
#include "graphics/scene/cl_Patch.h"
#include <cassert>
#include <map>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include "common/Logger.h"
#include "common/ValueSourceManager.h"
#include "graphics/scene/PictureMipmaps.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_TexturePane.h"

namespace {

// Textures that patch materials brought into OGRE's texture manager, by handle, with the number
// of patch materials that show each. Only these go back when the patches are done with them.
std::map<Ogre::ResourceHandle, int>& PatchTextureUsers()
{
    static std::map<Ogre::ResourceHandle, int> users;
    return users;
}

}  // namespace

cl_Patch::cl_Patch(cl_Backdrop* owner, float width, float height) : m_TexSize(width, height), m_Owner(owner)
{
    assert(owner && "a patch needs its backdrop");
    // In builds without assertions a null owner leads to a patch without a node, which the other
    // methods allow for.
    if (Ogre::SceneNode* root = owner ? owner->GetPatchRootNode() : nullptr)
        m_Node = root->createChildSceneNode();
    m_Pane.reset(new cl_TexturePane(width, height));
    if (m_Node)
        m_Node->attachObject(m_Pane.get());
    UpdateSceneNode();
}

cl_Patch::~cl_Patch()
{
    // Listeners are told first, while the patch is still whole.
    m_RemovalListeners.Notify([this](IRemovalListener<cl_Patch>* listener) { listener->NotifyRemoved(this); });
    // The cast picks the pointer overload, since a plain nullptr would also fit the one that takes
    // a name. The call takes the watch off the source, which could otherwise notify a deleted
    // patch.
    SetAlphaSource(static_cast<cl_FloatSource*>(nullptr));
    if (m_Node) {
        m_Node->detachObject(m_Pane.get());
        m_Node->getCreator()->destroySceneNode(m_Node);
    }
    // The pane goes before the materials, because its reference would keep the texture from being
    // unloaded.
    m_Pane.reset();
    // Materials and their pictures go with their patch, so they do not pile up over scene loads.
    RemoveMaterial(m_Material);
    ReleaseTextures();
}

// Drops the pointer when the source dies first. m_Alpha keeps the last value it was given.
void cl_Patch::st_SourceWatch::FloatSourceDeleted(cl_FloatSource* source)
{
    if (patch.m_AlphaSource == source)
        patch.m_AlphaSource = nullptr;
}

// Reads the source on each tick, so while one is set it overrides a value from SetAlpha.
void cl_Patch::Update(float dt)
{
    if (!m_AlphaSource)
        return;
    m_Alpha = m_AlphaSource->GetValue();
    UpdateMaterial();
}

void cl_Patch::SetPosition(const Ogre::Vector2& position)
{
    m_Position = position;
    UpdateSceneNode();
}

// Gives the factor by which the line from the eye to the picture plane is stretched. With the
// plane 100 away, a depth of 50 from the camera gives 0.5, and a depth of -20 from the plane gives
// 0.8.
float cl_Patch::DepthFactor(float distanceToPlane, float depth, en_SceneDepthReference reference)
{
    if (!(distanceToPlane > 0.0f))
        return 1.0f;  // no camera yet: stay on the plane
    if (reference == DEPTH_FROM_CAMERA)
        return depth / distanceToPlane;
    return (distanceToPlane + depth) / distanceToPlane;
}

void cl_Patch::UpdateSceneNode()
{
    if (!m_Node || !m_Owner)
        return;
    Ogre::SceneNode* plane = m_Owner->GetPicturePlaneNode();
    if (!plane)
        return;
    const Ogre::Vector3 eye = m_Owner->GetCameraPosition();
    const Ogre::Vector3 d = m_Owner->GetPositionOnBackdrop(m_Position) - eye;
    const float f = DepthFactor(d.length(), m_SceneDepth, m_SceneDepthReference);
    // Scale and distance from the eye change by the same factor, so the patch looks the same size
    // and stays at the same spot of the picture at any depth; only what it covers changes.
    m_Node->setScale(plane->_getDerivedScale() * f);
    m_Node->setPosition(eye + d * f);
    m_Node->setOrientation(plane->_getDerivedOrientation());
}

Ogre::MaterialPtr cl_Patch::CreatePatchMaterial(const std::string& texture)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // The last four characters are taken as the extension: "door.png" gives "door", and if that
    // material exists "door2", then "door3".
    const std::string base = texture.size() < 4 ? texture : texture.substr(0, texture.size() - 4);
    std::string name = base;
    for (int suffix = 2; materials.getByName(name); ++suffix)
        name = base + std::to_string(suffix);
    Ogre::MaterialPtr material = materials.create(name, "General");
    // The texture unit below finds the texture the way this does, or makes it.
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    // Has to be asked before the picture is loaded below, or the texture would always be known.
    const bool known = !textures || textures->getByName(texture, material->getGroup());
    // Read here, with mipmaps made on the CPU rather than by the GL driver.
    LoadPictureWithMipmaps(texture, material->getGroup());
    material->setLightingEnabled(false);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    // Overrides the scene's fog with none, so the picture keeps its own colours.
    pass->setFog(true, Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f, 1.0f);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    // Without clamping, filtering at the border could mix in colours from the opposite edge.
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    unit->setTextureName(texture, Ogre::TEX_TYPE_2D);
    if (const Ogre::TexturePtr& made = unit->_getTexturePtr()) {
        auto& users = PatchTextureUsers();
        const auto it = users.find(made->getHandle());
        // A texture already counted gets one more user. One that was there before but is not
        // counted belongs to someone else, so it is not entered and never unloaded here.
        if (it != users.end())
            ++it->second;
        else if (!known)
            users[made->getHandle()] = 1;
    }
    return material;
}

// Notes the textures of the material and takes it out of OGRE's manager. The counts stay untouched
// until ReleaseTextures, and the caller's pointer is null afterwards.
void cl_Patch::RemoveMaterial(Ogre::MaterialPtr& material)
{
    if (!material)
        return;
    for (Ogre::Technique* technique : material->getTechniques())
        for (Ogre::Pass* pass : technique->getPasses())
            for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
                for (size_t frame = 0; frame < unit->getNumFrames(); ++frame)
                    if (const Ogre::TexturePtr& texture = unit->_getTexturePtr(frame))
                        m_RemovedTextures.push_back(texture->getHandle());
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
        materials->remove(material);
    material.reset();
}

// Each queued handle stands for one user that has gone. With two patches on one texture the first
// release takes the count from 2 to 1 and keeps it, the second reaches 0 and may unload it.
void cl_Patch::ReleaseTextures()
{
    auto& users = PatchTextureUsers();
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    for (Ogre::ResourceHandle handle : m_RemovedTextures) {
        const auto it = users.find(handle);
        if (it == users.end() || --it->second > 0)
            continue;
        users.erase(it);
        Ogre::ResourcePtr texture = textures ? textures->getByHandle(handle) : Ogre::ResourcePtr();
        // Held only by OGRE's own registries (and here): no material shows it any more.
        if (texture && texture.use_count() <= Ogre::ResourceGroupManager::RESOURCE_SYSTEM_NUM_REFERENCE_COUNTS + 1)
            textures->remove(texture);
    }
    // Cleared so that the next call does not count the same users down again.
    m_RemovedTextures.clear();
}

void cl_Patch::SetTexture(const std::string& texture)
{
    // The old material goes once the pane shows the new one: until then it holds its texture.
    Ogre::MaterialPtr old = m_Material;
    // Made while the old material still exists: setting the same texture again takes its count
    // from 1 to 2 and back to 1, so the picture is not read twice.
    m_Material = CreatePatchMaterial(texture);
    m_Material->load();
    if (m_Pane)
        m_Pane->setMaterial(m_Material);
    RemoveMaterial(old);
    ReleaseTextures();
    // The new material knows nothing yet of alpha, blending and depth settings.
    UpdateMaterial();
}

Ogre::MaterialPtr cl_Patch::GetMaterial()
{
    // Until the patch has a texture the pane shows a shared base material, which is not ours to change.
    if (!m_Pane || m_Pane->getMaterial() != m_Material)
        return Ogre::MaterialPtr();
    return m_Material;
}

void cl_Patch::UpdateMaterial()
{
    Ogre::MaterialPtr material = GetMaterial();
    if (!material || !material->getTechnique(0) || !material->getTechnique(0)->getPass(0))
        return;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    // An alpha below 1 needs blending even if it was not asked for, or the patch would be drawn
    // opaque.
    pass->setSceneBlending(m_AlphaBlending || m_Alpha < 1.0f ? Ogre::SBT_TRANSPARENT_ALPHA : Ogre::SBT_REPLACE);
    pass->setDepthWriteEnabled(m_DepthWrite);
    pass->setDepthCheckEnabled(m_DepthCheck);
    if (pass->getNumTextureUnitStates() == 0)
        return;
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
    // At full alpha the texture's own alpha is used as it is. Below that the two are multiplied:
    // 0.5 with a texel of 0.8 gives 0.4.
    if (m_Alpha >= 1.0f)
        unit->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT);
    else
        unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, m_Alpha);
}

// Zero means that the size is not known, for example because the texture is not loaded yet.
Ogre::Vector2 cl_Patch::GetTextureDimensions()
{
    Ogre::MaterialPtr material = GetMaterial();
    if (!material)
        return Ogre::Vector2::ZERO;
    Ogre::Technique* technique = material->isLoaded() ? material->getBestTechnique() : nullptr;
    if (!technique)
        technique = material->getTechnique(0);
    if (!technique || technique->getNumPasses() == 0 || technique->getPass(0)->getNumTextureUnitStates() == 0)
        return Ogre::Vector2::ZERO;
    Ogre::TextureUnitState* unit = technique->getPass(0)->getTextureUnitState(0);
    if (unit->getNumFrames() == 0)
        return Ogre::Vector2::ZERO;
    // The unit holds its texture once the material is loaded; before, the texture manager may know it.
    Ogre::TexturePtr texture = unit->_getTexturePtr();
    if (!texture && Ogre::TextureManager::getSingletonPtr())
        texture = Ogre::TextureManager::getSingleton().getByName(unit->getTextureName(), material->getGroup());
    if (!texture || !texture->isLoaded())
        return Ogre::Vector2::ZERO;
    return Ogre::Vector2(static_cast<float>(texture->getWidth()), static_cast<float>(texture->getHeight()));
}

// Replaces an unknown size on each axis by m_TexSize, or by 1 if that is not above 0 either, so
// that SetUV can divide by the result.
Ogre::Vector2 cl_Patch::GetTextureDimensionsOrSize()
{
    Ogre::Vector2 dims = GetTextureDimensions();
    if (!(dims.x > 0.0f))
        dims.x = m_TexSize.x > 0.0f ? m_TexSize.x : 1.0f;
    if (!(dims.y > 0.0f))
        dims.y = m_TexSize.y > 0.0f ? m_TexSize.y : 1.0f;
    return dims;
}

// Takes offset and size in texture pixels. On a 256 by 128 texture, offset (64, 32) and size (128,
// 64) give 0.25 to 0.75 on both axes. The division is done once, with the size known at the time
// of the call.
void cl_Patch::SetUV(const Ogre::Vector2& offset, const Ogre::Vector2& size)
{
    const Ogre::Vector2 dims = GetTextureDimensionsOrSize();
    SetUV(offset.x / dims.x, offset.y / dims.y, (offset.x + size.x) / dims.x, (offset.y + size.y) / dims.y);
}

void cl_Patch::SetUV(float uL, float vT, float uR, float vB)
{
    if (m_Pane)
        m_Pane->SetTextureCoords(uL, vT, uR, vB);
}

// Only stores the values; texture coordinates already set on the pane stay as they are.
void cl_Patch::SetTexSize(const Ogre::Vector2& size, const Ogre::Vector2& scale)
{
    m_TexSize = size;
    m_TexScale = scale;
}

// The depth flags are kept as well as applied, because SetTexture replaces the material.
void cl_Patch::SetRenderSettings(Ogre::uint8 queue, Ogre::uint16 priority, bool depthWrite, bool depthCheck)
{
    m_DepthWrite = depthWrite;
    m_DepthCheck = depthCheck;
    if (m_Pane)
        m_Pane->SetRenderOrder(queue, priority);
    UpdateMaterial();
}

void cl_Patch::SetAlphaBlending(bool blending)
{
    m_AlphaBlending = blending;
    UpdateMaterial();
}

void cl_Patch::SetAlpha(float alpha)
{
    m_Alpha = alpha;
    UpdateMaterial();
}

void cl_Patch::SetAlphaSource(cl_FloatSource* source)
{
    // The watch leaves the old source first, so that it is registered with one source at most.
    if (m_AlphaSource)
        m_AlphaSource->RemoveListener(&m_SourceWatch);
    m_AlphaSource = source;
    if (m_AlphaSource)
        m_AlphaSource->AddListener(&m_SourceWatch);
}

void cl_Patch::SetAlphaSource(const std::string& name)
{
    cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton();
    // Without a manager this clears the source, and the alpha stays at its last value.
    SetAlphaSource(sources ? sources->GetFloatSource(name) : nullptr);
}

void cl_Patch::SetSceneDepth(float depth, en_SceneDepthReference reference)
{
    m_SceneDepth = depth;
    m_SceneDepthReference = reference;
    UpdateSceneNode();
}

void cl_Patch::SetFxFlags(unsigned flags)
{
    // Bit 0 is always set, so flags of 4 become 5. With flags of 0 alone the pane would match no
    // visibility mask.
    if (m_Pane)
        m_Pane->setVisibilityFlags(flags | 1u);
}

void cl_Patch::Show()
{
    if (m_Pane)
        m_Pane->setVisible(true);
}

// Hides only the pane. The node stays in place, and Update goes on reading the alpha source.
void cl_Patch::Hide()
{
    if (m_Pane)
        m_Pane->setVisible(false);
}

bool cl_Patch::IsVisible() const
{
    return m_Pane && m_Pane->getVisible();
}
