#pragma once
#include <string>
#include <vector>
#include "graphics/scene/IPatchAnimationEventListener.h"
#include "graphics/scene/IRemovalListener.h"
#include "graphics/puppet/IPuppetAnimationEventListener.h"
#include "graphics/triggers/cl_ScriptTrigger.h"

class cl_PatchItem;
class cl_Puppet;
class cl_SceneObject;

// Pulses on named animation events of a scene object's puppet or of a patch item. It binds by
// id in its updates, once the object exists, and lets go when the object goes away (and binds
// again to whatever later comes under that id), so it never holds a pointer to something gone.
class cl_AnimationEventTrigger : public cl_ScriptTrigger,
                                 public IPuppetAnimationEventListener,
                                 public IPatchAnimationEventListener,
                                 private IRemovalListener<cl_SceneObject>,
                                 private IRemovalListener<cl_PatchItem> {
public:
    cl_AnimationEventTrigger() = default;
    ~cl_AnimationEventTrigger() override;

    // Binds what is not bound yet.
    void Update(float dt) override;
    // "sceneobject", "patchitem" (texts: ids), "event" children (texts: event names), then
    // the script trigger's parts.
    bool LoadFromXml(TiXmlElement* element) override;
    void Retire() override;

    // Listens for the event on what is bound now and on what binds later.
    void AddEvent(const std::string& event);

    // The event is not looked at: the trigger is registered for its own events only.
    void NotifyPuppetAnimationEvent(const std::string& event) override;
    void NotifyPatchAnimationEvent(const std::string& event) override;

    const std::string& GetSceneObjectName() const { return m_SceneObjectName; }
    const std::string& GetPatchItemName() const { return m_PatchItemName; }
    const std::vector<std::string>& GetEvents() const { return m_Events; }
    cl_SceneObject* GetBoundSceneObject() const { return m_SceneObject; }
    cl_PatchItem* GetBoundPatchItem() const { return m_PatchItem; }

private:
    void NotifyRemoved(cl_SceneObject* object) override;
    void NotifyRemoved(cl_PatchItem* item) override;
    void Bind();
    void UnbindSceneObject();
    void UnbindPatchItem();

    std::string m_SceneObjectName;
    std::string m_PatchItemName;
    std::vector<std::string> m_Events;
    // Not owned; each tells the trigger before it goes.
    cl_SceneObject* m_SceneObject = nullptr;
    cl_Puppet* m_Puppet = nullptr;  // the puppet registered with, the object's at binding
    cl_PatchItem* m_PatchItem = nullptr;
};
