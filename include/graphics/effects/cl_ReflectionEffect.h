#pragma once
#include <string>
#include <OgreRenderTargetListener.h>
#include "graphics/effects/cl_BaseEffect.h"

namespace Ogre {
class Camera;
class Entity;
class RenderTarget;
class SceneNode;
}

// A planar mirror (polished floor, pond): a surface whose mask texture shapes where the
// scene shows mirrored, rendered by a mirror camera into a texture of the mask's size.
class cl_ReflectionEffect : public cl_BaseEffect, public Ogre::RenderTargetListener {
public:
    explicit cl_ReflectionEffect(const std::string& id);
    ~cl_ReflectionEffect() override;

    void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager) override;
    void Unload() override;
    void OnSetActive(bool active) override;

    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

    Ogre::Entity* GetSurface() const { return m_Surface; }
    Ogre::Camera* GetMirrorCamera() const { return m_MirrorCamera; }
    Ogre::RenderTarget* GetRenderTarget() const { return m_RenderTarget; }
    const std::string& GetTextureName() const { return m_TextureName; }
    const std::string& GetMaterialName() const { return m_MaterialName; }

private:
    bool Load(TiXmlElement* element);

    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::SceneNode* m_ParentNode = nullptr;
    Ogre::Entity* m_Surface = nullptr;
    Ogre::Camera* m_MirrorCamera = nullptr;
    Ogre::RenderTarget* m_RenderTarget = nullptr;
    std::string m_TextureName;
    std::string m_MaterialName;
};
