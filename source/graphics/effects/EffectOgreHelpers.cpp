/*
 * Shared helpers that effects use to work with OGRE: finding a parent node, setting shader
 * constants, and creating, placing and destroying cameras, viewports and resources. The constant
 * setters fetch a pass's parameters and hand them to one template, which reports a missing program
 * or constant instead of letting OGRE throw. An effect camera sits on its own node under the root,
 * and the placing and destroying helpers rely on that.
 */
#include "graphics/effects/EffectOgreHelpers.h"
#include <Ogre.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Camera.h"

// Falls back to the "_game" node when the named one is missing, so an effect with a wrong parent
// still appears. Null means that neither exists or that there is no scene manager, and callers
// have to check for it.
Ogre::SceneNode* FindEffectParentNode(Ogre::SceneManager* sceneManager, const std::string& name)
{
    if (!sceneManager)
        return nullptr;
    // Unnamed nodes answer to the empty name; it names none here.
    if (!name.empty() && sceneManager->hasSceneNode(name))
        return sceneManager->getSceneNode(name);
    LOG_ERROR("SceneNode '%s' could not be found.", name.c_str());
    if (sceneManager->hasSceneNode("_game"))
        return sceneManager->getSceneNode("_game");
    LOG_ERROR("SceneNode '%s' could not be found.", "_game");
    return nullptr;
}

template <typename T>
bool SetProgramConstant(const Ogre::GpuProgramParametersSharedPtr& params, const std::string& name, const T& value,
                        const std::string& owner, std::set<std::string>* warned)
{
    // Passing false asks OGRE for null instead of an exception when the name is unknown.
    if (!params || !params->_findNamedConstantDefinition(name, false)) {
        // With a set, each owner and constant pair is logged once, which keeps a per-frame caller
        // from flooding the log; without one, every failure is logged. The newline keeps pairs
        // apart: "ab" with "c" and "a" with "bc" would otherwise share a key.
        if (!warned || warned->insert(owner + "\n" + name).second) {
            if (!params)
                LOG_WARNING("%s: no program takes the constant '%s'", owner.c_str(), name.c_str());
            else
                LOG_WARNING("%s: the program has no constant '%s'", owner.c_str(), name.c_str());
        }
        return false;
    }
    params->setNamedConstant(name, value);
    return true;
}

// The template body is visible in this source only, so other sources can link just the types
// instantiated here. A new value type needs its own line.
template bool SetProgramConstant<float>(const Ogre::GpuProgramParametersSharedPtr&, const std::string&, const float&,
                                        const std::string&, std::set<std::string>*);
template bool SetProgramConstant<Ogre::Vector3>(const Ogre::GpuProgramParametersSharedPtr&, const std::string&,
                                                const Ogre::Vector3&, const std::string&, std::set<std::string>*);
template bool SetProgramConstant<Ogre::ColourValue>(const Ogre::GpuProgramParametersSharedPtr&, const std::string&,
                                                    const Ogre::ColourValue&, const std::string&, std::set<std::string>*);
template bool SetProgramConstant<Ogre::Matrix4>(const Ogre::GpuProgramParametersSharedPtr&, const std::string&,
                                                const Ogre::Matrix4&, const std::string&, std::set<std::string>*);

Ogre::GpuProgramParametersSharedPtr VertexProgramParameters(Ogre::Pass* pass)
{
    // Asked first because OGRE throws when parameters are requested from a pass without a program.
    // The null result makes SetProgramConstant warn and return false.
    return pass && pass->hasVertexProgram() ? pass->getVertexProgramParameters() : nullptr;
}

Ogre::GpuProgramParametersSharedPtr FragmentProgramParameters(Ogre::Pass* pass)
{
    return pass && pass->hasFragmentProgram() ? pass->getFragmentProgramParameters() : nullptr;
}

bool SetVertexConstant(Ogre::Pass* pass, const std::string& name, const Ogre::Matrix4& value, const std::string& owner)
{
    return SetProgramConstant(VertexProgramParameters(pass), name, value, owner);
}

bool SetVertexConstant(Ogre::Pass* pass, const std::string& name, float value, const std::string& owner)
{
    return SetProgramConstant(VertexProgramParameters(pass), name, value, owner);
}

bool SetFragmentConstant(Ogre::Pass* pass, const std::string& name, float value, const std::string& owner)
{
    return SetProgramConstant(FragmentProgramParameters(pass), name, value, owner);
}

bool SetFragmentConstant(Ogre::Pass* pass, const std::string& name, const Ogre::Vector3& value,
                         const std::string& owner)
{
    return SetProgramConstant(FragmentProgramParameters(pass), name, value, owner);
}

bool SetFragmentConstant(Ogre::Pass* pass, const std::string& name, const Ogre::ColourValue& value,
                         const std::string& owner)
{
    return SetProgramConstant(FragmentProgramParameters(pass), name, value, owner);
}

Ogre::Camera* EffectGameCamera()
{
    cl_Camera* camera = cl_Camera::GetSingleton();
    return camera ? camera->GetOgreCamera() : nullptr;
}

// The name must be unused in this scene manager, as OGRE refuses duplicates. The node is unnamed
// and serves this camera alone.
Ogre::Camera* CreateEffectCamera(Ogre::SceneManager* sceneManager, const std::string& name)
{
    Ogre::Camera* camera = sceneManager->createCamera(name);
    sceneManager->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    return camera;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void DestroyEffectCamera(Ogre::SceneManager* sceneManager, Ogre::Camera*& camera)
{
    if (!camera)
        return;
    // Unnamed nodes go by pointer.
    if (Ogre::SceneNode* node = camera->getParentSceneNode()) {
        // The camera is detached before its node goes, so it is not left pointing at a destroyed
        // parent.
        node->detachAllObjects();
        sceneManager->destroySceneNode(node);
    }
    sceneManager->destroyCamera(camera);
    camera = nullptr;
}

void PlaceEffectCamera(Ogre::Camera* camera, const Ogre::Camera* like)
{
    Ogre::SceneNode* node = camera->getParentSceneNode();
    if (!node || !like)
        return;
    // The derived values are world-space. They can be set as local ones because the effect
    // camera's node hangs directly below the root.
    node->setPosition(like->getDerivedPosition());
    node->setOrientation(like->getDerivedOrientation());
    // The camera reads its node's world transform when it renders, within this update.
    node->_update(false, false);
}

// Draws only objects whose visibility flags match the mask, with overlays, sky and shadows off, so
// that the target holds just the effect's own content. OGRE's render target owns the viewport.
Ogre::Viewport* AddEffectViewport(Ogre::RenderTarget* target, Ogre::Camera* camera, Ogre::uint32 mask,
                                  const Ogre::ColourValue& clear)
{
    Ogre::Viewport* viewport = target->addViewport(camera);
    viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
    viewport->setBackgroundColour(clear);
    viewport->setVisibilityMask(mask);
    viewport->setOverlaysEnabled(false);
    viewport->setSkiesEnabled(false);
    viewport->setShadowsEnabled(false);
    return viewport;
}

void RemoveEffectResource(Ogre::ResourceManager* manager, const std::string& name)
{
    if (!manager || name.empty())
        return;
    // The lookup covers all resource groups, and a name that is not found is passed over silently.
    if (Ogre::ResourcePtr resource = manager->getResourceByName(name, Ogre::RGN_AUTODETECT))
        manager->remove(resource);
}

// Turns an OGRE exception into a logged false; other exceptions still reach the caller. A plain
// false from load is returned without a log entry.
bool LoadEffectOrLog(const char* what, const std::string& id, const std::function<bool()>& load)
{
    try {
        return load();
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("%s '%s' cannot be made: %s", what, id.c_str(), e.getDescription().c_str());
        return false;
    }
}
