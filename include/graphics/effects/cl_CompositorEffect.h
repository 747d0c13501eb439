#pragma once
#include <string>
#include "graphics/effects/cl_BaseEffect.h"

namespace Ogre {
class CompositorInstance;
class Viewport;
}

// Appends an OGRE compositor to the scene's viewport; switching enables it in the chain.
class cl_CompositorEffect : public cl_BaseEffect {
public:
    explicit cl_CompositorEffect(const std::string& id);
    ~cl_CompositorEffect() override;

    void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager) override;
    void Unload() override;
    void OnSetActive(bool active) override;

    Ogre::CompositorInstance* GetInstance() const { return m_Instance; }

private:
    Ogre::CompositorInstance* m_Instance = nullptr;
    Ogre::Viewport* m_Viewport = nullptr;
    std::string m_CompositorName;
};
