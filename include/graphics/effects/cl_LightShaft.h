#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <OgreGpuProgramParams.h>
#include <OgreResource.h>
#include <OgreMatrix4.h>
#include <OgreRenderTargetListener.h>
#include "graphics/effects/cl_BaseEffect.h"

namespace Ogre {
class BillboardSet;
class Camera;
class Material;
class Pass;
class SceneNode;
class Technique;
}
class cl_LightShaft;

// Prepares each render of the light's depth map: fresh light constants, slices hidden,
// every rendered entity's material able to draw into the map.
class LightDepthMapRttListener : public Ogre::RenderTargetListener {
public:
    LightDepthMapRttListener(Ogre::SceneManager* sceneManager, cl_LightShaft* lightShaft);
    ~LightDepthMapRttListener() override;

    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

    // Gives the material a depth-map technique when it has none (an empty one: it then draws
    // nothing there); feeds the light constants to a one-pass depth-map technique.
    void EnsureLSDScheme(Ogre::Material* material);
    // Gives back what this listener changed: takes the empty depth-map techniques out of their
    // materials and the light constants of the depth-map passes back to their earlier values.
    void RestoreMaterials();
    std::size_t AddedTechniqueCount() const { return m_Added.size(); }

private:
    Ogre::SceneManager* m_SceneManager;
    cl_LightShaft* m_LightShaft;
    // Materials by handle (a material made anew under the same name has another), with the
    // technique this listener added.
    std::vector<std::pair<Ogre::ResourceHandle, Ogre::Technique*>> m_Added;
    // Material handle to its depth-map pass and that pass's fragment constants before the first change.
    std::map<Ogre::ResourceHandle, std::pair<Ogre::Pass*, Ogre::GpuProgramParametersSharedPtr>> m_Saved;
    std::set<std::string> m_Warned;
};

// A volumetric beam: camera-facing slices through the light's frustum whose shader compares
// with a depth map rendered from the light, so that objects shadow the beam.
class cl_LightShaft : public cl_BaseEffect {
public:
    explicit cl_LightShaft(const std::string& id);
    ~cl_LightShaft() override;

    void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager) override;
    void Unload() override;
    void OnSetActive(bool active) override;

    void SetClipDistances(float nearDistance, float farDistance);
    void SetTexture(const std::string& textureName);
    void SetAngle(float degrees);
    void createLightShafts(Ogre::BillboardSet* billboards, Ogre::Camera* camera, int count);
    void createLightCameraRTT();
    void updatePosition();
    void updateTextureProjectionMatrix();

    Ogre::BillboardSet* GetSlices() const { return m_Slices; }
    Ogre::Camera* GetLightCamera() const { return m_LightCamera; }
    Ogre::SceneNode* GetLightNode() const { return m_LightNode; }
    LightDepthMapRttListener* GetDepthListener() const { return m_DepthListener.get(); }
    float GetNearDistance() const { return m_NearDistance; }
    float GetFarDistance() const { return m_FarDistance; }
    const Ogre::Matrix4& GetTextureViewProjection() const { return m_TexViewProj; }

private:
    bool Load(TiXmlElement* element);
    // The shared beam material is given back as it was when the effect goes.
    void SaveBeamMaterial();
    void RestoreBeamMaterial();

    Ogre::BillboardSet* m_Slices = nullptr;
    Ogre::Camera* m_LightCamera = nullptr;
    Ogre::SceneNode* m_LightNode = nullptr;
    Ogre::SceneManager* m_SceneManager = nullptr;
    std::unique_ptr<LightDepthMapRttListener> m_DepthListener;
    float m_NearDistance = 10.0f;
    float m_FarDistance = 400.0f;
    Ogre::Matrix4 m_TexViewProj = Ogre::Matrix4::IDENTITY;
    // Programs' constants of the beam material before this effect set its own.
    Ogre::GpuProgramParametersSharedPtr m_SavedVertexParams;
    Ogre::GpuProgramParametersSharedPtr m_SavedFragmentParams;
    std::string m_SavedTextures[2];
    bool m_SavedMaterial = false;
    // Whether "LightDepthMap" is this effect's (a second light shaft in a scene makes none).
    bool m_OwnsDepthMap = false;
    // Constants the beam material lacks, reported once.
    std::set<std::string> m_Warned;
};
