/*
 * Draws a surface from textures that cameras of its own render, one for the view behind it and one
 * for the optional mirror image. Loading sets up the surface, cameras and targets; after that OGRE
 * drives the work by calling the listener methods around each target's render.
 */
#pragma once
#include <string>
#include <OgreRenderTargetListener.h>
#include <OgreTexture.h>
#include "graphics/effects/cl_BaseEffect.h"

namespace Ogre {
class Camera;
class Entity;
class RenderTarget;
class SceneNode;
}

// A water or glass surface showing the scene behind it through a distorting shader,
// optionally mixed with its mirror image.
class cl_RefractionEffect : public cl_BaseEffect, public Ogre::RenderTargetListener {
public:
    explicit cl_RefractionEffect(const std::string& id);
    ~cl_RefractionEffect() override;

    void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager) override;
    void Unload() override;
    // SetActive calls this only on a change, with m_Active already updated. As m_Active starts
    // true, SetActive(true) on a new effect does not get here.
    void OnSetActive(bool active) override;

    // Both targets can report to this one listener, so the event's source tells which is about to
    // render.
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

    Ogre::Entity* GetSurface() const { return m_Surface; }
    Ogre::Camera* GetMirrorCamera() const { return m_MirrorCamera; }
    Ogre::Camera* GetRefractionCamera() const { return m_RefractionCamera; }
    Ogre::RenderTarget* GetReflectionTarget() const { return m_ReflectionTarget; }
    Ogre::RenderTarget* GetRefractionTarget() const { return m_RefractionTarget; }
    const std::string& GetMaterialName() const { return m_MaterialName; }

private:
    bool Load(TiXmlElement* element);
    // The render texture of that name with its viewport and this listener; target receives its target.
    Ogre::TexturePtr CreateTarget(const std::string& name, Ogre::Camera* camera, Ogre::uint32 mask,
                                  Ogre::RenderTarget*& target);
    static void FollowGameCamera(Ogre::Camera* camera, const Ogre::Camera* game);

    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::SceneNode* m_ParentNode = nullptr;
    Ogre::Entity* m_Surface = nullptr;
    Ogre::Camera* m_MirrorCamera = nullptr;
    Ogre::Camera* m_RefractionCamera = nullptr;
    // OGRE's texture owns its render target, so this pointer dangles once the texture is
    // destroyed.
    Ogre::RenderTarget* m_ReflectionTarget = nullptr;
    Ogre::RenderTarget* m_RefractionTarget = nullptr;
    std::string m_ReflectionTextureName;
    std::string m_RefractionTextureName;
    std::string m_MaterialName;
};
