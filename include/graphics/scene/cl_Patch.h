#pragma once
#include <memory>
#include <string>
#include <vector>
#include <OgreMaterial.h>
#include <OgreVector.h>
#include "common/ValueSource.h"
#include "graphics/scene/IRemovalListener.h"

namespace Ogre {
class SceneNode;
}
class cl_Backdrop;
class cl_TexturePane;

// A 2D picture over a backdrop, placed in picture pixels: flat on the picture plane or at a
// depth in the scene. Owns its pane, its node and its material.
class cl_Patch {
public:
    enum en_RenderQueue {
        RQ_BACKGROUND = 0,
        RQ_SCENE = 70,
        RQ_LIGHT = 75,
        RQ_SHADOW = 80,
        RQ_FOREGROUND = 90,
    };
    enum en_SceneDepthReference {
        DEPTH_FROM_CAMERA = 0,   // the depth is the distance from the backdrop's camera
        DEPTH_BEHIND_PLANE = 1,  // the depth is added behind the picture plane
    };

    cl_Patch(cl_Backdrop* owner, float width, float height);
    virtual ~cl_Patch();
    cl_Patch(const cl_Patch&) = delete;
    cl_Patch& operator=(const cl_Patch&) = delete;

    virtual void Update(float dt);
    virtual void SetPosition(const Ogre::Vector2& position);
    // Offset and size in texture pixels.
    virtual void SetUV(const Ogre::Vector2& offset, const Ogre::Vector2& size);
    virtual void NotifyBackdropChange() { UpdateSceneNode(); }
    virtual Ogre::MaterialPtr GetMaterial();
    virtual void UpdateSceneNode();
    virtual void UpdateMaterial();

    void SetUV(float uL, float vT, float uR, float vB);
    void SetTexture(const std::string& texture);
    void SetTexSize(const Ogre::Vector2& size, const Ogre::Vector2& scale);
    void SetRenderSettings(Ogre::uint8 queue, Ogre::uint16 priority, bool depthWrite, bool depthCheck);
    void SetAlphaBlending(bool blending);
    void SetAlpha(float alpha);
    float GetAlpha() const { return m_Alpha; }
    void SetAlphaSource(cl_FloatSource* source);
    // A name no float source has clears the source.
    void SetAlphaSource(const std::string& name);
    cl_FloatSource* GetAlphaSource() const { return m_AlphaSource; }
    void SetSceneDepth(float depth, en_SceneDepthReference reference);
    // Bit 1 (main view) is always kept; 2 reflection, 4 refraction.
    void SetFxFlags(unsigned flags);
    void Show();
    void Hide();
    bool IsVisible() const;
    // Width and height of the material's first texture; (0, 0) when there is none.
    Ogre::Vector2 GetTextureDimensions();
    // Told at the start of the destructor.
    void AddRemovalListener(IRemovalListener<cl_Patch>* listener) { m_RemovalListeners.AddOnce(listener); }
    void RemoveRemovalListener(IRemovalListener<cl_Patch>* listener) { m_RemovalListeners.Remove(listener); }

    const Ogre::Vector2& GetPosition() const { return m_Position; }
    const Ogre::Vector2& GetTexSize() const { return m_TexSize; }
    const Ogre::Vector2& GetTexScale() const { return m_TexScale; }
    bool GetDepthWrite() const { return m_DepthWrite; }
    bool GetDepthCheck() const { return m_DepthCheck; }
    bool GetAlphaBlending() const { return m_AlphaBlending; }
    cl_TexturePane* GetPane() const { return m_Pane.get(); }
    Ogre::SceneNode* GetSceneNode() const { return m_Node; }
    cl_Backdrop* GetOwner() const { return m_Owner; }

    // How far along the line from the camera through its pixel a patch lies, as a factor of
    // the distance to the picture plane.
    static float DepthFactor(float distanceToPlane, float depth, en_SceneDepthReference reference);
    // A material of its own for the texture, named after it, unique among all materials.
    static Ogre::MaterialPtr CreatePatchMaterial(const std::string& texture);
    // Takes a material of CreatePatchMaterial out of OGRE; its texture follows with
    // ReleaseTextures once nothing shows the material any more.
    void RemoveMaterial(Ogre::MaterialPtr& material);

protected:
    // Gives back the textures of removed materials that patches brought into OGRE and that
    // nothing uses any more; textures that were there before, or that others use, stay.
    void ReleaseTextures();
    // Texture size when the texture's own is not known (not loaded): keeps the maths finite.
    Ogre::Vector2 GetTextureDimensionsOrSize();

    Ogre::Vector2 m_TexSize;
    Ogre::Vector2 m_TexScale = Ogre::Vector2(1.0f, 1.0f);
    std::unique_ptr<cl_TexturePane> m_Pane;
    bool m_DepthWrite = false;
    bool m_DepthCheck = false;
    bool m_AlphaBlending = false;
    float m_Alpha = 1.0f;
    cl_FloatSource* m_AlphaSource = nullptr;
    float m_SceneDepth = 0.0f;
    en_SceneDepthReference m_SceneDepthReference = DEPTH_BEHIND_PLANE;
    Ogre::Vector2 m_Position = Ogre::Vector2::ZERO;
    Ogre::SceneNode* m_Node = nullptr;
    cl_Backdrop* m_Owner;
    Ogre::MaterialPtr m_Material;  // the one SetTexture made
    std::vector<Ogre::ResourceHandle> m_RemovedTextures;  // waiting for ReleaseTextures

private:
    // Forgets the alpha source when it is deleted before the patch.
    struct st_SourceWatch : IFloatSourceListener {
        explicit st_SourceWatch(cl_Patch& patch) : patch(patch) {}
        void ValueChanged(cl_FloatSource*, float, float) override {}
        void FloatSourceDeleted(cl_FloatSource* source) override;
        cl_Patch& patch;
    } m_SourceWatch{*this};
    cl_ListenerList<IRemovalListener<cl_Patch>> m_RemovalListeners;
};
