#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <OgreMesh.h>
#include <OgreSkeleton.h>
#include <OgreResource.h>
#include "common/Interfaces/IGameTimeListener.h"
#include "common/cl_ListenerList.h"
#include "graphics/puppet/IPuppetAnimationEventListener.h"
#include "graphics/puppet/PuppetTypes.h"

class TiXmlElement;
class cl_PuppetAnimWeight;
class cl_PuppetAnimation;
class cl_PuppetPose;

namespace Ogre {
class AnimationState;
class Entity;
class NodeAnimationTrack;
class SceneManager;
class SceneNode;
class SkeletonInstance;
class Animation;
}

// The animated body of a scene object: entities sharing one skeleton under one scene node,
// slave entities placed on demand, a blend tree of weighted animations, vertex poses and
// animation events. Read from a "puppet" element; once active it advances every frame.
//
// OGRE shares a loaded mesh and skeleton between all their entities, but a puppet changes
// them: it merges animations into its skeleton, copies pose tracks into its meshes and sets
// pose influences every frame. So each puppet works on private copies of the meshes and
// skeletons it uses; what one puppet does never reaches another one of the same files.
class cl_Puppet : public IGameTimeListener {
public:
    // The mesh animation through which every pose of a puppet mesh is reached.
    static const char* const POSE_ANIMATION;

    explicit cl_Puppet(Ogre::SceneManager* sceneManager);
    virtual ~cl_Puppet();
    cl_Puppet(const cl_Puppet&) = delete;
    cl_Puppet& operator=(const cl_Puppet&) = delete;

    // ---- Life cycle ----
    void Update(float dt) override;
    virtual bool FromXml(TiXmlElement* element);
    virtual void CurrentStateToXml(TiXmlElement* element);
    virtual void SetActive(bool active);
    virtual bool Unload();
    bool IsActive() const { return m_Active; }
    void AddAnimationsToList(TiXmlElement* element);

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    Ogre::SceneManager* GetOgreSceneManager() const { return m_SceneManager; }
    Ogre::SceneNode* GetSceneNode() const { return m_SceneNode; }
    Ogre::SkeletonInstance* GetSkeleton() const { return m_Skeleton; }
    Ogre::Entity* GetMasterEntity() const { return m_MasterEntity; }
    int GetRootMotionBone() const { return m_RootMotionBone; }

    // ---- Submeshes ----
    bool SubMeshFromXml(TiXmlElement* element);
    bool AddSubMesh(const std::string& meshName, const std::string& subMeshName);
    st_SubMesh GetSubMesh(const std::string& name) const;
    void GetSubMeshList(std::list<st_SubMesh>& list) const;
    void GetSubMeshNameList(std::list<std::string>& list) const;
    bool SetSubMeshAssetRef(const std::string& name, const std::string& assetRef);
    bool SetSubMeshVisible(const std::string& name, bool visible);
    Ogre::AnimationState* GetAnimationState(const std::string& animation) const;
    // The entity of the first submesh in name order, null without submeshes.
    Ogre::Entity* GetFirstSubMeshEntity() const;

    // ---- Slave objects ----
    bool SlaveObjectFromXml(TiXmlElement* element);
    st_SlaveObject GetSlaveObject(const std::string& name) const;
    // The stored record of that slave id, null when none (no copy; for per-frame use).
    const st_SlaveObject* FindSlaveObject(const std::string& id) const;
    void GetSlaveObjectList(std::list<st_SlaveObject>& list) const;
    void GetSlaveObjectNameList(std::list<std::string>& list) const;
    bool SetSlaveObjectVisible(const std::string& id, bool visible);
    Ogre::AnimationState* GetAnimationState(const std::string& slaveId, const std::string& animation) const;
    Ogre::SceneNode* ResolveSlaveObjectPosition(const std::string& slaveId, const std::string& position) const;
    void DetachAllSlaveObjects();
    // The scene root "_game", null when the scene manager has none.
    Ogre::SceneNode* GetSceneRootNode() const;

    // ---- Tag points and origins ----
    void ApplyTagPointToSceneNode(const std::string& bone, const std::string& slaveId, Ogre::SceneNode* node);
    void ApplyTagPointToSceneNode(const std::string& bone, Ogre::SceneNode* node);
    void ApplyAnimOriginToSceneNode(const std::string& animPath, Ogre::SceneNode* node);
    Ogre::Vector3 GetBoneWorldPosition(const std::string& bone) const;

    // ---- Skeleton, poses and extra animations ----
    cl_PuppetPose* GetPose(const std::string& name) const;
    void LoadAdditionalAnimations(const std::string& skeletonFile);
    void UnloadAllAdditionalAnimations();
    void LoadAdditionalVertexAnimations(const std::string& sourceMesh, const std::string& targetMesh);
    void UnloadAllAdditionalVertexAnimations();
    void AutoAddMeshPoses(const std::string& meshName);
    int PrepareForSceneNodeAnimation(Ogre::Skeleton* skeleton);
    st_NormalizationGroup* GetNormalizationGroup(const std::string& name);
    // The puppet's own copy of a mesh it uses (by the original's name), else null.
    Ogre::MeshPtr GetPuppetMesh(const std::string& meshName) const;

    // ---- Light masks ----
    unsigned GetLightMask() const;
    void SetLightMask(unsigned mask);

    // ---- Events ----
    void AddEventListener(IPuppetAnimationEventListener* listener, const std::string& name);
    void RemoveEventListener(IPuppetAnimationEventListener* listener, const std::string& name);
    void NotifyEventListeners(const std::string& event);
    void PuppetAnimationEvent(cl_PuppetAnimation* animation, const std::string& event);

    // ---- Motion accumulators ----
    void AddTranslation(const Ogre::Vector3& t) { m_Translation += t; }
    void AddScale(const Ogre::Vector3& s) { m_ScaleChange += s; }
    void AddRotation(const Ogre::Quaternion& q) { m_Rotation = q * m_Rotation; }

    // ---- Blend tree ----
    void UpdatePoses(float dt);
    bool IsAnimated() const;
    void SetFallbackAnimation(cl_PuppetAnimWeight* node, float time);
    void SetFallbackEnabled(bool enabled) { m_FallbackEnabled = enabled; }
    bool IsFallbackPlaying() const { return m_FallbackPlaying; }
    void FinishAnimTreeFades(cl_PuppetAnimWeight* node);
    void RequestFinishFades() { m_FinishFades = true; }
    float GetAnimTreeFadeOutTime() const;
    cl_PuppetAnimWeight* ResolveAnimPath(const std::string& path);
    cl_PuppetAnimWeight* GetRoot(const std::string& name) const;
    Ogre::NodeAnimationTrack* GetSceneNodeTrack(Ogre::Animation* animation) const;
    // The skeleton animation the puppet's entities play under that name, null when none.
    Ogre::Animation* GetSkeletonAnimation(const std::string& name) const;
    // Changes whenever animations are merged into or removed from the skeleton, so that
    // those who keep skeleton animations look them up again.
    int GetSkeletonRevision() const { return m_SkeletonRevision; }
    // Submesh entities in name order, then slave entities in id order; rebuilt on change.
    const std::vector<Ogre::Entity*>& GetAllEntities() const { return m_AllEntities; }

private:
    // Logs which of the two is missing.
    bool HasNodeAndSkeleton() const;
    // A private mesh copy, made once per original; its skeleton is the puppet's copy too.
    Ogre::MeshPtr MakePuppetMesh(const std::string& meshName);
    Ogre::SkeletonPtr MakePuppetSkeleton(const Ogre::SkeletonPtr& original);
    void DestroyPuppetResources();
    void RebuildEntityList();
    std::string PrivateName(const std::string& original) const;
    // The file's bones are the puppet's, by handle and name; logs the first that is not.
    bool SharesBones(const Ogre::Skeleton& file, const std::string& skeletonFile) const;

    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::SceneNode* m_SceneNode = nullptr;
    std::string m_Name = "unknown";
    bool m_Active = false;

    int m_RootMotionBone = -1;
    Ogre::Entity* m_MasterEntity = nullptr;
    Ogre::SkeletonInstance* m_Skeleton = nullptr;
    std::map<std::string, st_SubMesh> m_SubMeshes;
    std::map<std::string, st_SlaveObject> m_SlaveObjects;
    std::vector<Ogre::Entity*> m_AllEntities;
    std::vector<Ogre::AnimationState*> m_PoseStates;  // "puppet_poses" of m_AllEntities
    std::vector<Ogre::Entity*> m_RetiredEntities;      // replaced masters, kept for their skeleton
    // Numbers the submesh entities and nodes: a replaced submesh keeps its entity's name taken.
    int m_SubMeshNumber = 0;

    std::map<std::string, std::unique_ptr<cl_PuppetPose>> m_Poses;
    std::map<std::string, std::unique_ptr<cl_PuppetAnimWeight>> m_Roots;
    std::vector<std::unique_ptr<st_NormalizationGroup>> m_NormalizationGroups;

    cl_PuppetAnimWeight* m_FallbackNode = nullptr;
    float m_FallbackTime = -1.0f;
    bool m_FallbackPlaying = false;
    bool m_FallbackEnabled = false;

    Ogre::Vector3 m_ScaleChange = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 m_Translation = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_Rotation = Ogre::Quaternion::IDENTITY;
    bool m_FinishFades = false;
    int m_RootPass = 0;
    int m_SkeletonRevision = 0;

    std::list<std::string> m_MergedSkeletonFiles;
    std::list<std::pair<Ogre::MeshPtr, std::string>> m_AddedVertexAnimations;
    std::map<std::string, cl_ListenerList<IPuppetAnimationEventListener>> m_EventListeners;

    // Original resource name -> the puppet's copy.
    std::map<std::string, Ogre::MeshPtr> m_PuppetMeshes;
    std::map<std::string, Ogre::SkeletonPtr> m_PuppetSkeletons;
    Ogre::SkeletonPtr m_MasterSkeleton;  // the copy behind m_Skeleton
    std::vector<std::unique_ptr<Ogre::ManualResourceLoader>> m_SkeletonLoaders;
};
