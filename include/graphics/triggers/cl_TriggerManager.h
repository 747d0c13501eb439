#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

class TiXmlElement;
class cl_Trigger;

// Owner of the scene triggers, by name: loads them from a scene's "triggers" element, removes
// them again when the scene goes, updates them from the game clock and answers the
// "triggermanager" commands. A trigger's reaction may remove triggers, itself included: removed
// triggers stop at once and are deleted once nothing can be running in them any more.
class cl_TriggerManager : public ISingleton<cl_TriggerManager>, public ICommandReceiver, public IGameTimeListener {
public:
    cl_TriggerManager();
    virtual ~cl_TriggerManager();

    bool ExecuteCmd(cl_Command* command) override;
    // Every trigger in name order; those removed meanwhile are skipped, those added
    // meanwhile wait for the next update.
    void Update(float dt) override;

    bool LoadFromXml(TiXmlElement* element);
    // Deletes the triggers named by the element's "trigger" children.
    bool RemoveByXml(TiXmlElement* element);
    // Takes the trigger; a name already taken is an error and the trigger is dropped.
    void AddTrigger(const std::string& name, std::unique_ptr<cl_Trigger> trigger);
    cl_Trigger* GetTrigger(const std::string& name) const;
    void Delete(const std::string& name);
    void Delete(cl_Trigger* trigger);
    void DeleteAll();
    size_t GetCount() const { return m_Triggers.size(); }

private:
    static std::unique_ptr<cl_Trigger> CreateTrigger(const std::string& type);
    // Takes a trigger out of use; deletes it now when nothing can be running in it.
    void Discard(std::unique_ptr<cl_Trigger> trigger);
    void DeleteRetired();

    std::map<std::string, std::unique_ptr<cl_Trigger>> m_Triggers;
    // Removed while they might still be running; deleted after the update.
    std::vector<std::unique_ptr<cl_Trigger>> m_Retired;
    std::vector<cl_Trigger*> m_UpdateOrder;  // reused by every update
    bool m_Updating = false;
};
