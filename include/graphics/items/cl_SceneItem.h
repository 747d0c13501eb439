#pragma once
#include <string>
#include "graphics/scene/SceneObjectLocation.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/puppet/IPuppetControlListener.h"

class cl_AutoActionControl;
class cl_AutoAnimationControl;
class cl_IdleAnimationControl;
class cl_SceneItemLoader;
class cl_SpecialAnimationControl;

// The 3D body of an item in a scene: a scene object that owns its puppet and plays
// animations on request, possibly at another place, telling the requesting action how
// they went. One request is tracked at a time; a newer one supersedes it.
class cl_SceneItem : public cl_SceneObject, public IPuppetControlListener {
public:
    cl_SceneItem(Ogre::SceneManager* sceneManager, const std::string& id);
    ~cl_SceneItem() override;

    void AddVisualStatesToList(TiXmlElement* element) override;
    bool PlayAnimation(const std::string& anim, IActionInitiator* initiator) override;
    void ForgetInitiator(IActionInitiator* initiator) override;
    bool PlayAnimation(const std::string& anim, const std::string& position, Ogre::Vector3 offset,
                       Ogre::Quaternion rotation, IActionInitiator* initiator) override;
    void StopAnimation() override;
    void Reset() override;
    void SetActive(bool on) override;
    bool SetLocation(st_SceneObjectLocation location) override;
    bool SetLocation(const std::string& node) override;
    bool SetLocation(const Ogre::SceneNode* node) override;
    void OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result) override;

    // Plays at the given place: the item goes there when the animation starts and comes
    // back when the request ends.
    bool PlayAnimation(const std::string& anim, const st_SceneObjectLocation& location, IActionInitiator* initiator);
    void NotifyActionStart();

    int GetExamineDistance() const { return m_ExamineDistance; }
    void SetExamineDistance(int distance) { m_ExamineDistance = distance; }

    cl_IdleAnimationControl* GetIdleControl() const { return m_IdleControl; }
    cl_SpecialAnimationControl* GetSpecialControl() const { return m_SpecialControl; }
    cl_AutoActionControl* GetAutoActionControl() const { return m_AutoActionControl; }
    cl_AutoAnimationControl* GetAutoAnimationControl() const { return m_AutoAnimationControl; }

private:
    friend class cl_SceneItemLoader;
    void BeforeExternalMove();
    // Ends the pending request with "superseded", and any that its initiators ask for from
    // their OnDone, so that each of them hears one end.
    void SupersedePendingRequests();

    int m_ExamineDistance = -1;
    bool m_ActiveBeforeAnimation = false;
    st_SceneObjectLocation m_PlayLocation;
    bool m_MovedForAnimation = false;
    IActionInitiator* m_PendingInitiator = nullptr;
    bool m_StartPending = false;
    cl_IdleAnimationControl* m_IdleControl = nullptr;
    cl_SpecialAnimationControl* m_SpecialControl = nullptr;
    cl_AutoActionControl* m_AutoActionControl = nullptr;
    cl_AutoAnimationControl* m_AutoAnimationControl = nullptr;
};
