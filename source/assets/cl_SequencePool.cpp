/*
 * Builds sequences from XML, writes them back, and supplies short-lived default sequences.
 * ReadSequence() turns the action elements into actions in document order; a ruvostructure element
 * brings explicit triggers, and without it the order of the actions makes the chain. AssetToNode()
 * writes the links as explicit triggers, so a sequence once chained by order is read back through
 * the other path. Actions and triggers pass to their sequence as soon as they are made, while the
 * temporary sequences stay with the pool, which deletes them.
 */
#include "assets/cl_SequencePool.h"
#include <cstring>
#include <tinyxml.h>
#include "assets/ActionTrigger.h"
#include "assets/FlowSeqActions.h"
#include "assets/SeqActionKinds.h"
#include "assets/cl_SeqAction.h"
#include "common/Logger.h"

namespace {

bool IsCondition(cl_SeqAction* action)
{
    return action->GetType() == cl_ConditionSeqAction::GetStaticType();
}

// A trigger of the chaining that document order makes.
cl_BaseActionTrigger* Join(cl_SequenceAsset* sequence, std::unique_ptr<cl_BaseActionTrigger> trigger,
                           cl_SeqAction* from, cl_SeqAction* to)
{
    // Wired before it is handed over, because AddTrigger() takes the ownership away.
    trigger->AddInput(from);
    trigger->AddOutput(to);
    return sequence->AddTrigger(std::move(trigger));
}

TiXmlElement* NextAction(TiXmlElement* element)
{
    return element->NextSiblingElement("action");
}

}  // namespace

cl_SequencePool::cl_SequencePool(const std::string& name) : cl_AssetPool(name) {}

cl_SequencePool::~cl_SequencePool()
{
    for (cl_SequenceAsset* sequence : m_TemporarySequences)
        delete sequence;
    m_TemporarySequences.clear();
}

cl_SequenceAsset* cl_SequencePool::GetSequenceAsset(const std::string& id) const
{
    return dynamic_cast<cl_SequenceAsset*>(GetAsset(id));
}

cl_Asset* cl_SequencePool::CreateAsset(TiXmlElement* element)
{
    cl_SequenceAsset* sequence = new cl_SequenceAsset();
    if (element) {
        if (const char* id = element->Attribute("id"))
            sequence->SetId(id);
        int hash = 0;
        element->QueryIntAttribute("hash", &hash);
        sequence->SetFileHash(hash);
    }
    // The id is set before this call, since ReadSequence() names the sequence in its messages.
    UpdateAsset(sequence, element);
    return sequence;
}

void cl_SequencePool::UpdateAsset(cl_Asset* asset, TiXmlElement* element)
{
    cl_SequenceAsset* sequence = dynamic_cast<cl_SequenceAsset*>(asset);
    if (sequence)
        ReadSequence(sequence, element);
}

void cl_SequencePool::ReadSequence(cl_SequenceAsset* sequence, TiXmlElement* element)
{
    if (!sequence)
        return;
    // Reading replaces the old content, so an update doesn't pile new actions on old ones; with a
    // null element the sequence ends up empty.
    sequence->Clear();
    if (!element)
        return;
    TiXmlElement* structure = element->FirstChildElement("ruvostructure");
    bool factoryFailed = false;
    // The last action of the chain so far. For A, condition C, X and Y the loop links A to C on
    // finish, C to X on success, X to Y on finish and C to Y on failure. Y is then the new
    // previous, and if it is itself a condition the same pattern starts again from it.
    cl_SeqAction* previous = nullptr;

    TiXmlElement* node = element->FirstChildElement("action");
    while (node) {
        // An unknown type gives null, which AddAction() passes through. The element is skipped and
        // previous is kept, so the chain closes over the gap.
        cl_SeqAction* action = sequence->AddAction(ActionFromNode(node));
        if (!action) {
            factoryFailed = true;
            node = NextAction(node);
            continue;
        }
        // The first action has nothing to follow, and with a structure element the links come from
        // its triggers below.
        if (!previous || structure) {
            previous = action;
        } else if (!IsCondition(previous)) {
            Join(sequence, std::make_unique<cl_TimelineActionTrigger>(cl_TimelineActionTrigger::TYPE_ONFINISHED), previous, action);
            previous = action;
        } else {
            // previous is a condition: this action runs only when it holds, the
            // next one either way.
            Join(sequence, std::make_unique<cl_SuccessActionTrigger>(true), previous, action);
            // This round uses up two elements, because the action after the conditional one needs
            // both of its links made here.
            TiXmlElement* afterNode = NextAction(node);
            // The conditional action is the last one, so there is nothing to link for the case
            // that the condition fails.
            if (!afterNode)
                break;
            cl_SeqAction* after = sequence->AddAction(ActionFromNode(afterNode));
            if (after) {
                Join(sequence, std::make_unique<cl_TimelineActionTrigger>(cl_TimelineActionTrigger::TYPE_ONFINISHED), action, after);
                Join(sequence, std::make_unique<cl_SuccessActionTrigger>(false), previous, after);
            } else {
                factoryFailed = true;
            }
            previous = after;
            node = NextAction(afterNode);
            continue;
        }
        node = NextAction(node);
    }

    if (factoryFailed)
        LOG_WARNING("Sequence '%s' might not run properly because it's containing one ore more unknown actions.",
                    sequence->GetId().c_str());

    // Read after the actions, since TriggerFromNode() looks up inputs and outputs among them by
    // id.
    if (structure) {
        if (const char* start = structure->Attribute("start"))
            sequence->SetStartAction(start);
        for (TiXmlElement* trigger = structure->FirstChildElement("trigger"); trigger;
             trigger = trigger->NextSiblingElement("trigger"))
            sequence->AddTrigger(TriggerFromNode(trigger, sequence));
    }
}

// Maps the type text to one of two trigger classes, then connects the trigger to actions already
// in the sequence. A missing or unknown type gives null, which AddTrigger() ignores. An input or
// output id that isn't found is logged and left out, and the trigger is still returned with the
// rest of its links.
std::unique_ptr<cl_BaseActionTrigger> cl_SequencePool::TriggerFromNode(TiXmlElement* element,
                                                                       cl_SequenceAsset* sequence)
{
    if (!element || !sequence)
        return nullptr;
    const char* type = element->Attribute("type");
    if (!type)
        return nullptr;

    std::unique_ptr<cl_BaseActionTrigger> trigger;
    if (!strcmp(type, "OnStart")) {
        trigger = std::make_unique<cl_TimelineActionTrigger>(cl_TimelineActionTrigger::TYPE_ONSTART);
    } else if (!strcmp(type, "Delayed")) {
        auto delayed = std::make_unique<cl_TimelineActionTrigger>(cl_TimelineActionTrigger::TYPE_DELAYED);
        double delay = 0.0;
        // A delay that is missing or can't be parsed leaves the trigger's own default in place.
        if (element->QueryDoubleAttribute("delay", &delay) == TIXML_SUCCESS)
            delayed->SetDelay(static_cast<float>(delay));
        trigger = std::move(delayed);
    } else if (!strcmp(type, "OnDone")) {
        trigger = std::make_unique<cl_TimelineActionTrigger>(cl_TimelineActionTrigger::TYPE_ONFINISHED);
    } else if (!strcmp(type, "OnSuccess")) {
        trigger = std::make_unique<cl_SuccessActionTrigger>(true);
    } else if (!strcmp(type, "OnFailed")) {
        trigger = std::make_unique<cl_SuccessActionTrigger>(false);
    } else {
        return nullptr;
    }

    if (const char* id = element->Attribute("id"))
        trigger->SetId(id);
    for (TiXmlElement* input = element->FirstChildElement("input"); input;
         input = input->NextSiblingElement("input")) {
        const char* actionId = input->Attribute("actionid");
        if (!actionId)
            continue;
        if (cl_SeqAction* action = sequence->GetActionById(actionId))
            trigger->AddInput(action);
        else
            LOG_ERROR("Action with id '%s' not found in sequence '%s'", actionId, sequence->GetId().c_str());
    }
    for (TiXmlElement* output = element->FirstChildElement("output"); output;
         output = output->NextSiblingElement("output")) {
        const char* listenerId = output->Attribute("listenerid");
        if (!listenerId)
            continue;
        if (IActionTriggerListener* listener = sequence->GetActionTriggerListenerById(listenerId))
            trigger->AddOutput(listener);
        else
            LOG_ERROR("Action with id '%s' not found in sequence '%s'", listenerId, sequence->GetId().c_str());
    }
    return trigger;
}

// Tries the built-in kinds first and FindSeqActionKind() last, so a kind found there can't replace
// a built-in one of the same name. The script and condition actions have two type names each,
// which share a class and differ in the flag passed to it. An unknown type is logged, whereas a
// missing type attribute gives null without a message.
std::unique_ptr<cl_SeqAction> cl_SequencePool::ActionFromNode(TiXmlElement* element)
{
    if (!element)
        return nullptr;
    const char* typeText = element->Attribute("type");
    if (!typeText)
        return nullptr;
    const std::string type(typeText);

    if (type == cl_AutoInteractionSeqAction::GetStaticType())
        return std::make_unique<cl_AutoInteractionSeqAction>(element);
    if (type == cl_InteractSeqAction::GetStaticType())
        return std::make_unique<cl_InteractSeqAction>(element);
    if (type == "ScriptAction")
        return std::make_unique<cl_ScriptSeqAction>(element, false);
    if (type == "RuvoScriptAction")
        return std::make_unique<cl_ScriptSeqAction>(element, true);
    if (type == cl_StubSeqAction::GetStaticType())
        return std::make_unique<cl_StubSeqAction>(element);
    if (type == cl_MarkerSeqAction::GetStaticType())
        return std::make_unique<cl_MarkerSeqAction>(element);
    if (type == cl_GoToSeqAction::GetStaticType())
        return std::make_unique<cl_GoToSeqAction>(element);
    if (type == cl_WaitAction::GetStaticType())
        return std::make_unique<cl_WaitAction>(element);
    if (type == cl_LogicalAndSeqAction::GetStaticType())
        return std::make_unique<cl_LogicalAndSeqAction>(element);
    if (type == "ConditionAction")
        return std::make_unique<cl_ConditionSeqAction>(element, false);
    if (type == "RuvoConditionAction")
        return std::make_unique<cl_ConditionSeqAction>(element, true);
    if (SeqActionCreator creator = FindSeqActionKind(type))
        return creator(element);

    LOG_ERROR("Failed to create SequenceAction. Requested type '%s' is unknown!", type.c_str());
    return nullptr;
}

// Updates the element in place: an action replaces the nodes that carry its id, and action nodes
// whose id isn't in the sequence stay. New nodes are appended in the order of the sequence, which
// is the order ReadSequence() meets them in.
void cl_SequencePool::AssetToNode(TiXmlElement* element, cl_Asset* asset)
{
    cl_SequenceAsset* sequence = dynamic_cast<cl_SequenceAsset*>(asset);
    if (!element || !sequence)
        return;
    element->SetAttribute("id", sequence->GetId());
    element->SetAttribute("hash", "");

    for (cl_SeqAction* action : sequence->GetActions()) {
        TiXmlElement* child = element->FirstChildElement("action");
        while (child) {
            // Fetch the neighbour first, because RemoveChild() deletes the node.
            TiXmlElement* next = child->NextSiblingElement("action");
            const char* id = child->Attribute("id");
            if (action->GetId() == (id ? id : ""))
                element->RemoveChild(child);
            child = next;
        }
        TiXmlElement* written = element->InsertEndChild(TiXmlElement("action"))->ToElement();
        action->ToXml(written);
    }

    TiXmlElement* structure = element->FirstChildElement("ruvostructure");
    if (structure) {
        // The full set of triggers is written anew below; old ones left here would be read as
        // additional triggers next time.
        while (TiXmlElement* trigger = structure->FirstChildElement("trigger"))
            structure->RemoveChild(trigger);
    } else {
        structure = element->InsertEndChild(TiXmlElement("ruvostructure"))->ToElement();
    }
    // GetStartAction() also answers with its fallback, so the first action is written as an
    // explicit start when no valid one was set.
    if (cl_SeqAction* start = sequence->GetStartAction())
        structure->SetAttribute("start", start->GetId());
    for (cl_BaseActionTrigger* trigger : sequence->GetTriggers()) {
        TiXmlElement* written = structure->InsertEndChild(TiXmlElement("trigger"))->ToElement();
        trigger->ToXml(written);
    }
}

// The result belongs to the pool. The next call made after it has finished deletes it, so a caller
// must not keep the pointer beyond that. A sequence that isn't done stays until the pool itself is
// destroyed.
cl_SequenceAsset* cl_SequencePool::GetDefaultSequence(bool withWalk)
{
    for (auto it = m_TemporarySequences.begin(); it != m_TemporarySequences.end();) {
        if ((*it)->IsDone()) {
            delete *it;
            it = m_TemporarySequences.erase(it);
        } else {
            ++it;
        }
    }
    cl_SequenceAsset* sequence = new cl_SequenceAsset();
    sequence->SetTemporary(true);
    if (withWalk) {
        // Without the layer that walks characters the walk is a stand-in that completes at once.
        SeqActionCreator walkTo = FindSeqActionKind("MoveToInteractionTargetAction");
        cl_SeqAction* walk = sequence->AddAction(
            walkTo ? walkTo(nullptr)
                   : std::make_unique<cl_UnavailableSeqAction>(nullptr, "MoveToInteractionTargetAction", true));
        // Added second, so that GetStartAction() picks the walk.
        cl_SeqAction* interaction = sequence->AddAction(std::make_unique<cl_AutoInteractionSeqAction>(nullptr));
        Join(sequence, std::make_unique<cl_TimelineActionTrigger>(cl_TimelineActionTrigger::TYPE_ONFINISHED), walk, interaction);
    } else {
        sequence->AddAction(std::make_unique<cl_AutoInteractionSeqAction>(nullptr));
    }
    m_TemporarySequences.push_back(sequence);
    return sequence;
}
