/*
 * Owns the triggers by name, creates them from XML, updates them on clock ticks and handles the
 * triggermanager commands. A script run by a trigger may delete that same trigger, so removal has
 * two steps: the trigger leaves the map and is retired, and its memory is freed only when no
 * update loop and no reaction is running. In between it still exists but is no longer found by
 * name.
 */
#include "graphics/triggers/cl_TriggerManager.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"
#include "graphics/triggers/cl_AnimationEventTrigger.h"
#include "graphics/triggers/cl_ProximityTrigger.h"
#include "graphics/triggers/cl_ScenePatchEventTrigger.h"
#include "graphics/triggers/cl_ValueSrcTrigger.h"

namespace {

// Name, enabled. Nothing for fewer arguments or a name not registered; the result is false
// whatever happens, and nobody reads it.
bool SetEnabled(cl_TriggerManager& manager, cl_CommandArgs& args)
{
    if (args.Count() < 2)
        return false;
    const std::string& name = args.Str(0);
    const bool enabled = args.Bool(1);
    if (cl_Trigger* trigger = manager.GetTrigger(name))
        trigger->SetEnabled(enabled);
    return false;
}

const st_CommandRow<cl_TriggerManager> s_Rows[] = {{"SetEnabled", SetEnabled}};
const cl_CommandTable<cl_TriggerManager> s_Commands("triggermanager", s_Rows, OTHERCMD_IGNORED);

}  // namespace

cl_TriggerManager::cl_TriggerManager()
{
    RegisterCmdReceiverIfAny(this, "triggermanager");
    RegisterClockListenerIfAny(this, "default", 0);
}

// Ticks and commands are cut off before the triggers go. DeleteAll may still put some on
// m_Retired, so that list is cleared last.
cl_TriggerManager::~cl_TriggerManager()
{
    UnregisterClockListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("triggermanager");
    DeleteAll();
    m_Retired.clear();
}

bool cl_TriggerManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_TriggerManager::Update(float dt)
{
    // Reactions may add and remove triggers; removed ones stay allocated until the loop is
    // over, so a pointer of this list is either in use or retired, never dangling.
    m_UpdateOrder.clear();
    // The loop walks a copy, since an erase in the map could invalidate its iterator. A trigger
    // added by a reaction is first updated on the next tick.
    for (const auto& entry : m_Triggers)
        m_UpdateOrder.push_back(entry.second.get());
    m_Updating = true;
    for (cl_Trigger* trigger : m_UpdateOrder)
        if (!trigger->IsRetired())
            trigger->Update(dt);
    m_Updating = false;
    m_UpdateOrder.clear();
    // Must follow the reset of m_Updating, or nothing would be freed.
    DeleteRetired();
}

std::unique_ptr<cl_Trigger> cl_TriggerManager::CreateTrigger(const std::string& type)
{
    if (type == "proximity")
        return std::make_unique<cl_ProximityTrigger>();
    if (type == "animationevent")
        return std::make_unique<cl_AnimationEventTrigger>();
    if (type == "patchevent")
        return std::make_unique<cl_ScenePatchEventTrigger>();
    if (type == "valuesrc")
        return std::make_unique<cl_ValueSrcTrigger>();
    LOG_ERROR("Unknown trigger type '%s'... creating a matching Trigger failed!", type.c_str());
    return nullptr;
}

// Incomplete entries are skipped and the result is still true; false means a missing element or a
// wrong root.
bool cl_TriggerManager::LoadFromXml(TiXmlElement* element)
{
    if (!element)
        return false;
    if (element->ValueStr() != "triggers") {
        LOG_ERROR("Couldn't load triggers from xml - triggers node expected.");
        return false;
    }
    for (TiXmlElement* child = element->FirstChildElement("trigger"); child;
         child = child->NextSiblingElement("trigger")) {
        const char* type = child->Attribute("type");
        const char* name = child->Attribute("name");
        if (!type || !name) {
            LOG_ERROR("Incomplete trigger definition in xml.");
            continue;
        }
        // An unknown type leaves this null, and AddTrigger then refuses it. Loading comes before
        // adding, so a script that runs during the load cannot yet find this new trigger by name.
        std::unique_ptr<cl_Trigger> trigger = CreateTrigger(type);
        if (trigger)
            trigger->LoadFromXml(child);
        AddTrigger(name, std::move(trigger));
    }
    return true;
}

bool cl_TriggerManager::RemoveByXml(TiXmlElement* element)
{
    if (!element)
        return false;
    if (element->ValueStr() != "triggers") {
        LOG_ERROR("Couldn't remove triggers from xml - triggers node expected.");
        return false;
    }
    for (TiXmlElement* child = element->FirstChildElement("trigger"); child;
         child = child->NextSiblingElement("trigger"))
        if (const char* name = child->Attribute("name"))
            Delete(name);
    return true;
}

// The first trigger with a name wins; a second is discarded, not swapped in.
void cl_TriggerManager::AddTrigger(const std::string& name, std::unique_ptr<cl_Trigger> trigger)
{
    if (!trigger) {
        LOG_ERROR("Can't add a NULL ptr, stupid!");
        return;
    }
    if (m_Triggers.count(name)) {
        LOG_ERROR("Trigger with the name '%s' does allready exist!", name.c_str());
        Discard(std::move(trigger));
        return;
    }
    trigger->SetName(name);
    m_Triggers[name] = std::move(trigger);
}

cl_Trigger* cl_TriggerManager::GetTrigger(const std::string& name) const
{
    const auto it = m_Triggers.find(name);
    return it == m_Triggers.end() ? nullptr : it->second.get();
}

void cl_TriggerManager::Delete(const std::string& name)
{
    const auto it = m_Triggers.find(name);
    if (it == m_Triggers.end())
        return;
    // Ownership leaves the map before the erase, which would otherwise destroy the trigger at
    // once, perhaps inside its own script.
    std::unique_ptr<cl_Trigger> trigger = std::move(it->second);
    m_Triggers.erase(it);
    Discard(std::move(trigger));
}

void cl_TriggerManager::Delete(cl_Trigger* trigger)
{
    for (const auto& entry : m_Triggers)
        if (entry.second.get() == trigger) {
            // Passes a copy because the key is destroyed with its entry, and returns at once
            // because the loop's iterator is then invalid.
            Delete(std::string(entry.first));
            return;
        }
}

void cl_TriggerManager::DeleteAll()
{
    std::map<std::string, std::unique_ptr<cl_Trigger>> all;
    // The map is empty before the first trigger is retired, so lookups made along the way find
    // none of the old ones.
    all.swap(m_Triggers);
    for (auto& entry : all)
        Discard(std::move(entry.second));
}

// Takes ownership of a trigger that must not be null; if it is not put on m_Retired, it is
// destroyed as the call ends.
void cl_TriggerManager::Discard(std::unique_ptr<cl_Trigger> trigger)
{
    trigger->Retire();
    // The loop below an update, or a reaction further up the stack, may be inside it.
    if (m_Updating || cl_Trigger::IsAnyReacting())
        m_Retired.push_back(std::move(trigger));
}

// While a reaction is still running, the list is kept for a later update.
void cl_TriggerManager::DeleteRetired()
{
    if (!m_Updating && !cl_Trigger::IsAnyReacting())
        m_Retired.clear();
}
