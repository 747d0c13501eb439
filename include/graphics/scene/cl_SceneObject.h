#pragma once
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "common/cl_ListenerList.h"
#include "graphics/scene/IRemovalListener.h"
#include "graphics/scene/SceneObjectLocation.h"
#include "graphics/visualstates/IVisualStateTargets.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"

class IActionInitiator;
class TiXmlElement;
class cl_ControlledPuppet;
class cl_Puppet;
class cl_PuppetEventTrigger;

namespace Ogre {
class SceneManager;
class SceneNode;
}

// Base of everything in a scene with an animated body (characters and scene items): the
// puppet, its place with one step of undo, the focus and animation-origin nodes, masks,
// material changes and the saved state of the puppet's parts.
class cl_SceneObject : public cl_VisualStateHolder, public IVisualStateObject {
public:
    // Over a puppet handed in by the creator: not owned, and no saved state is written.
    cl_SceneObject(Ogre::SceneManager* sceneManager, cl_ControlledPuppet* puppet, const std::string& id);
    cl_SceneObject(Ogre::SceneManager* sceneManager, const std::string& id);
    ~cl_SceneObject() override;

    virtual void AddAnimationsToList(TiXmlElement* element);
    virtual bool PlayAnimation(const std::string& anim, IActionInitiator* initiator) = 0;
    virtual bool PlayAnimation(const std::string& anim, const std::string& position, Ogre::Vector3 offset,
                               Ogre::Quaternion rotation, IActionInitiator* initiator) = 0;
    virtual void StopAnimation() = 0;
    // An initiator about to be deleted: it gets no report; what it started goes on.
    virtual void ForgetInitiator(IActionInitiator* initiator) {}
    virtual void Reset() = 0;
    virtual Ogre::SceneManager* GetOgreSceneMgr() { return m_SceneManager; }
    virtual cl_Puppet* GetPuppet();
    virtual Ogre::SceneNode* GetSceneNode();
    virtual void SetActive(bool active);
    virtual void SetScale(float scale);
    virtual void ChangeMaterial(const std::string& subMesh, unsigned subEntity, const std::string& material);
    virtual bool SetLocation(st_SceneObjectLocation location);
    virtual bool SetLocation(const std::string& node);
    virtual bool SetLocation(const Ogre::SceneNode* node);
    virtual void CurrentStateToXml(TiXmlElement* element);
    virtual void SaveState(TiXmlElement* element);
    virtual bool LoadState(TiXmlElement* element);

    cl_ControlledPuppet* GetControlledPuppet() { return m_Puppet; }
    // Over another object's puppet, which that object owns.
    bool SharesPuppet() const { return m_SharesPuppet; }
    const std::string& GetId() const { return m_Id; }
    // The asset reference changes when one body is shown under another item id.
    void SetId(const std::string& id) { m_Id = id; }
    bool IsActive() const;
    bool IsPersistent() const { return m_Persistent; }
    void SetPersistent(bool persistent) { m_Persistent = persistent; }
    cl_PuppetEventTrigger* GetPuppetEventTrigger() { return m_EventTrigger.get(); }
    // Told at the start of the destructor, while the puppet still exists.
    void AddRemovalListener(IRemovalListener<cl_SceneObject>* listener) { m_RemovalListeners.AddOnce(listener); }
    void RemoveRemovalListener(IRemovalListener<cl_SceneObject>* listener) { m_RemovalListeners.Remove(listener); }
    std::string GetFocusTargetBoneName() const { return m_FocusBone; }
    std::string GetFocusTargetSlaveName() const { return m_FocusSlave; }

    st_SceneObjectLocation GetLocation();
    const st_SceneObjectLocation& GetLastLocation() const { return m_LastLocation; }
    bool RevertToLastLocation();

    void SetFocusTarget(const std::string& bone, const std::string& slave);
    void UpdateFocusNode();
    Ogre::SceneNode* GetFocusNode();
    Ogre::SceneNode* GetAnimOrigin(const std::string& anim);

    void SetQueryFlags(unsigned flags);
    void AddLightMask(unsigned bits);
    void RemoveLightMask(unsigned bits);
    void SetLightMask(unsigned mask);
    void ChangeSlaveMaterial(const std::string& slave, unsigned subEntity, const std::string& material);
    void SetMaterialAlpha(const std::string& subMesh, unsigned short subEntity, unsigned short pass,
                          unsigned short textureUnit, float alpha);

    // What visual states reach through the object.
    cl_Puppet* GetVisualStatePuppet() override;
    std::string GetVisualStateObjectId() const override { return m_Id; }
    bool SetVisualStateControlEnabled(const std::string& control, bool enabled) override;
    bool ActivateVisualStateEmotion(const std::string& emotion, float strength, float fade) override;

protected:
    // The state list of `element` plus an empty "vs" for every idle mode it does not name yet.
    void AddVisualStatesAndIdleModes(TiXmlElement* element, std::set<std::string> idleModes);

private:
    void Init();
    void MoveNode(Ogre::SceneNode* node, const st_SceneObjectLocation& location);
    void ForgetMaterialCopies();

    bool m_Persistent = false;
    std::unique_ptr<cl_PuppetEventTrigger> m_EventTrigger;
    std::string m_FocusBone;
    std::string m_FocusSlave;
    st_SceneObjectLocation m_LastLocation;
    cl_ControlledPuppet* m_Puppet = nullptr;
    std::unique_ptr<cl_ControlledPuppet> m_OwnedPuppet;
    bool m_SharesPuppet = false;
    Ogre::SceneManager* m_SceneManager = nullptr;
    std::string m_Id;
    Ogre::SceneNode* m_FocusNode = nullptr;
    Ogre::SceneNode* m_AnimOriginNode = nullptr;
    // Private material copies made for fading one sub-entity: (submesh, sub-entity) -> copy name.
    std::map<std::pair<std::string, unsigned>, std::string> m_MaterialCopies;
    cl_ListenerList<IRemovalListener<cl_SceneObject>> m_RemovalListeners;
};
