#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/sceneloading/ISceneLoaderSteps.h"

class TiXmlElement;
class cl_Backdrop;
class cl_Scene;
class cl_ShotGenerator;
namespace Ogre {
class Camera;
class Entity;
class SceneManager;
class SceneNode;
}

// Turns a scene description into a live location on the scene's OGRE scene manager and takes
// it down again. Holds the state of the load in progress; only the quality requirements outlive
// it (until the next load replaces them). Everything built belongs to the scene.
class cl_SceneLoader : public ISceneLoaderSteps {
public:
    // A quality constraint: the item is made only at levels min..max (both inclusive).
    struct st_QualityRequirement {
        int min = 0;
        int max = 0;
    };

    cl_SceneLoader() = default;
    cl_SceneLoader(const cl_SceneLoader&) = delete;
    cl_SceneLoader& operator=(const cl_SceneLoader&) = delete;

    // ---- Loading and unloading ----
    // Gives the scene its OGRE scene manager and camera, then loads it.
    void Load(cl_Scene* scene, Ogre::SceneManager* sceneManager, Ogre::Camera* camera, const std::string& backdrop,
              int qualityLevel) override;
    // Takes the scene down and builds it again at the level (with a new description when one is
    // given); the camera's shot, the characters and the items stay.
    void Reload(cl_Scene* scene, TiXmlElement* description, int qualityLevel) override;
    void Unload(cl_Scene* scene) override;
    void LoadScene(cl_Scene* scene, bool reload, int qualityLevel, const std::string& backdrop);
    void UnloadScene(cl_Scene* scene, bool reload);
    // Texture shadows as the layout asked for them, or none.
    void InitShadows() override;
    void DeInitShadows();
    void NotifyOnLeavingSceneSoon(float seconds) override;

    // The start of every load: the scene and quality level of this load, both shadow techniques
    // unseen, no shadow textures, the next light bit 1.
    void PrepareLoad(cl_Scene* scene, int qualityLevel);

    // ---- Quality ----
    // "quality" with its "constraint" children; clears the requirements also when null.
    void loadQualityMap(TiXmlElement* element);
    bool HasQualityReq(const std::string& name) const;
    // True without a requirement for the name, else when min <= level <= max.
    bool CheckQualityReq(const std::string& name) const;
    // Lights by their requirement, else by level: shadow lights never at 0, at 1 only while no
    // light of the scene casts shadows yet.
    bool CheckLightQualityReq(TiXmlElement* light, bool shadowLight) const;

    // ---- The exported 3D layout ----
    // Includes first, then cameras, entities, lights, helpers, ambient light, shadow-texture
    // settings and fog, all under parent. Bad elements are logged and skipped.
    void loadOSMData(TiXmlElement* element, Ogre::SceneNode* parent);

    // ---- State of the load ----
    cl_Scene* GetScene() const { return m_Scene; }
    int GetQualityLevel() const { return m_QualityLevel; }
    bool IsDepthShadowTechniqueSeen() const { return m_DepthShadowTechnique; }
    bool IsExtendedDepthShadowTechniqueSeen() const { return m_DepthShadowTechniqueEx; }
    uint32_t GetNextLightBit() const { return m_NextLightBit; }
    int GetShadowTextureSize() const { return m_ShadowTextureSize; }
    int GetShadowTextureCount() const { return m_ShadowTextureCount; }

private:
    // ---- The scene description's own readers ----
    void createDefaultMaterials();
    void loadMisc(TiXmlElement* element);
    void loadCOMappings(TiXmlElement* element);
    void loadNavEnvironment(TiXmlElement* element);
    void loadBackdrops(TiXmlElement* element);
    cl_Backdrop* createBackdrop(Ogre::Camera* camera, TiXmlElement* element, const std::string& name);
    void loadScrollTargets(TiXmlElement* element);
    // The generator of a "shotactivator" type; null for a type without one.
    cl_ShotGenerator* createShotGenerator(const std::string& type, TiXmlElement* element);
    void loadSound(TiXmlElement* element);
    void runScript(TiXmlElement* description, const char* name);
    // Entities, helper nodes and the other nodes the layout made (given: those of the lights).
    void destroyLayout(Ogre::SceneManager* sceneManager, std::vector<std::string> layoutNodes);

    Ogre::SceneNode* createNode(TiXmlElement* element, Ogre::SceneNode* defaultParent, const std::string& prefix,
                                const std::string& nameOverride);
    void createNodeAnimations(TiXmlElement* animations, Ogre::SceneNode* node);
    void loadCamera(TiXmlElement* element);
    void loadEntities(TiXmlElement* element, Ogre::SceneNode* parent);
    void loadEntity(TiXmlElement* element, Ogre::SceneNode* parent);
    void applyEntityProperties(TiXmlElement* element, Ogre::Entity* entity);
    void setExtendedReceiverMaterial(TiXmlElement* element, Ogre::Entity* entity);
    void loadLights(TiXmlElement* element, Ogre::SceneNode* parent);
    void loadLight(TiXmlElement* element, Ogre::SceneNode* parent);
    void loadHelpers(TiXmlElement* element, Ogre::SceneNode* parent);
    void loadIncludes(TiXmlElement* element, Ogre::SceneNode* parent);
    void loadShadowTechnique(TiXmlElement* element);
    void loadFog(TiXmlElement* element);

    // Values from attributes; a missing attribute reads as 0, a bad one as 0 with a warning.
    Ogre::Vector3 createVector(TiXmlElement* element);
    Ogre::Quaternion createQuaternion(TiXmlElement* element);
    Ogre::ColourValue createColour(TiXmlElement* element);
    float ReadReal(TiXmlElement* element, const char* attribute, float fallback);
    int ReadInt(TiXmlElement* element, const char* attribute, int fallback);
    // "<file>: <tag name='...'> (row n)" for log lines about bad data.
    std::string Where(const TiXmlElement* element) const;

    cl_Scene* m_Scene = nullptr;
    int m_QualityLevel = 0;
    std::map<std::string, st_QualityRequirement> m_QualityRequirements;
    // Set by "shadowlight_" lights.
    bool m_DepthShadowTechnique = false;
    // Set by "slx_" lights and "smx_" entities.
    bool m_DepthShadowTechniqueEx = false;
    uint32_t m_NextLightBit = 1;
    int m_ShadowTextureSize = 0;
    int m_ShadowTextureCount = 0;

    // The layout file being read ("" for the scene description itself) and the includes open
    // around it, so that an include leading back into one of them is refused.
    std::string m_LayoutSource;
    std::vector<std::string> m_OpenIncludes;
};
