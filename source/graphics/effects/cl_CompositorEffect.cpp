#include "graphics/effects/cl_CompositorEffect.h"
#include <Ogre.h>
#include <OgreCompositorManager.h>
#include <tinyxml.h>
#include "common/Logger.h"

namespace {

// Every viewport of every render target, with the target it belongs to.
template <class Visit>
void ForEachViewport(Visit visit)
{
    Ogre::RenderSystem* renderSystem = Ogre::Root::getSingletonPtr() ? Ogre::Root::getSingleton().getRenderSystem()
                                                                      : nullptr;
    if (!renderSystem)
        return;
    for (auto targets = renderSystem->getRenderTargetIterator(); targets.hasMoreElements();) {
        Ogre::RenderTarget* target = targets.getNext();
        for (unsigned short i = 0; i < target->getNumViewports(); ++i)
            visit(target->getViewport(i));
    }
}

// The viewport that shows one of the scene's cameras now. The scene manager's current viewport
// and a camera's last one may point at a viewport removed since it was last rendered: the
// application replaces its viewport whenever a full-screen view (the loading screen of a
// chapter load, a movie) comes and goes. The scene's own effects draw into views without
// overlays (reflections, refractions); those come last, as they go with their effect.
Ogre::Viewport* ShowingViewport(Ogre::SceneManager* sceneManager)
{
    Ogre::Viewport* shown = nullptr;
    Ogre::Viewport* effectView = nullptr;
    ForEachViewport([&](Ogre::Viewport* viewport) {
        if (!viewport->getCamera() || viewport->getCamera()->getSceneManager() != sceneManager)
            return;
        Ogre::Viewport*& slot = viewport->getOverlaysEnabled() ? shown : effectView;
        if (!slot)
            slot = viewport;
    });
    return shown ? shown : effectView;
}

bool ViewportExists(const Ogre::Viewport* wanted)
{
    bool found = false;
    ForEachViewport([&](Ogre::Viewport* viewport) { found = found || viewport == wanted; });
    return found;
}

} // namespace

cl_CompositorEffect::cl_CompositorEffect(const std::string& id) : cl_BaseEffect("compositor", id)
{
    // OGRE adds compositors disabled; the manager's start switch enables it.
    m_Active = false;
}

cl_CompositorEffect::~cl_CompositorEffect()
{
    Unload();
}

void cl_CompositorEffect::LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    if (!element || !sceneManager)
        return;
    TiXmlElement* templ = element->FirstChildElement("template");
    const char* name = templ ? templ->GetText() : nullptr;
    if (!name) {
        LOG_ERROR("Compositor effect '%s' has no template", GetId().c_str());
        return;
    }
    m_CompositorName = name;
    Ogre::Viewport* viewport = ShowingViewport(sceneManager);
    Ogre::CompositorManager* compositors = Ogre::CompositorManager::getSingletonPtr();
    if (!viewport || !compositors) {
        LOG_ERROR("Compositor effect '%s': the scene has no viewport", GetId().c_str());
        return;
    }
    if (!compositors->getByName(m_CompositorName)) {
        LOG_ERROR("Compositor effect '%s': compositor '%s' does not exist", GetId().c_str(), name);
        return;
    }
    m_Viewport = viewport;
    m_Instance = compositors->addCompositor(viewport, m_CompositorName, -1);
    if (!m_Instance)
        LOG_ERROR("Compositor effect '%s': compositor '%s' cannot be added", GetId().c_str(), name);
}

void cl_CompositorEffect::Unload()
{
    // A viewport removed in the meantime took its compositor chain with it.
    if (m_Viewport && m_Instance && ViewportExists(m_Viewport))
        Ogre::CompositorManager::getSingleton().removeCompositor(m_Viewport, m_CompositorName);
    m_Viewport = nullptr;
    m_Instance = nullptr;
}

void cl_CompositorEffect::OnSetActive(bool active)
{
    if (m_Instance)
        m_Instance->setEnabled(active);
}
