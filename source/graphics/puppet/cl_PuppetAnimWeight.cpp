/*
 * Blends animations through a tree of weights: a node's global weight is its own weight times that
 * of its ancestors, and its animations read that value when they update. UpdateWeights advances
 * fades, computes the global weights from the root down and adds them to the normalization groups.
 * UpdateAnimations then passes the time step down, scaled by speed. It has to run after the whole
 * weight pass, because a group's sum is complete only when its members have been added.
 * UpdateSyncedTime gathers the play position that synced animations take over when they start.
 */
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include <cmath>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetSlaveAnimation.h"

namespace {

// A fade time of the data: text that is no finite number of seconds from 0 up would make a fade
// that never ends (or ends before it starts); it is reported and the time kept.
void ReadFadeTime(const TiXmlElement* element, const char* name, const std::string& path, float& seconds)
{
    const char* text = element->Attribute(name);
    if (!text)
        return;
    // Parsed into a local, so that a rejected text leaves the caller's time untouched.
    float value = 0.0f;
    if (!ParseFiniteFloat(text, value) || value < 0.0f) {
        LOG_WARNING("Weight node '%s': fade time '%s' = '%s' is not a finite number of seconds; %g is kept.",
                    path.c_str(), name, text, double(seconds));
        return;
    }
    seconds = value;
}

}  // namespace

cl_PuppetAnimWeight::cl_PuppetAnimWeight() = default;

cl_PuppetAnimWeight::cl_PuppetAnimWeight(cl_PuppetAnimWeight* parent) : m_Parent(parent) {}

// Deleting the owned animations needs their complete types, which are included here.
cl_PuppetAnimWeight::~cl_PuppetAnimWeight() = default;

// Time 0 sets the weight at once and ends a running fade, a positive time fades over that many
// seconds, and a negative one uses the node's own in or out time. Global weights follow only with
// the next UpdateWeights.
void cl_PuppetAnimWeight::SetWeight(float weight, float time)
{
    // A fade without end would hold whatever waits for it for ever (any negative time, -inf too,
    // asks for the node's own fade times).
    if (std::isnan(time) || (std::isinf(time) && time > 0.0f)) {
        LOG_WARNING("Weight node '%s': a fade over %f seconds is done at once.", GetPath().c_str(), double(time));
        time = 0.0f;
    }
    if (time == 0.0f) {
        m_Weight = weight;
        m_Fading = false;
    } else if (time < 0.0f) {
        if (weight != m_Weight) {
            m_FadeStart = m_Weight;
            m_FadeTarget = weight;
            m_FadeElapsed = 0.0f;
            // The direction picks the time: from 0.3 to 0.8 takes m_FadeInTime, from 0.8 to 0.3
            // takes m_FadeOutTime.
            m_FadeDuration = weight > m_Weight ? m_FadeInTime : m_FadeOutTime;
            m_Fading = true;
        }
    } else {
        m_FadeStart = m_Weight;
        m_FadeTarget = weight;
        m_FadeElapsed = 0.0f;
        m_FadeDuration = time;
        m_Fading = true;
    }
    FlagWeightChanged();
}

void cl_PuppetAnimWeight::FlagWeightChanged()
{
    if (m_MainAnimation)
        m_MainAnimation->SetWeightChanged();
    for (auto& slave : m_SlaveAnimations)
        slave.second->SetWeightChanged();
}

// Members of a group share a total of 1: global weights of 0.6 and 0.9 give a sum of 1.5 and come
// out as 0.4 and 0.6.
float cl_PuppetAnimWeight::GetNormalizedGlobalWeight() const
{
    if (!m_Group)
        return m_GlobalWeight;
    // An empty group only happens when this node's own weight is 0 as well.
    return m_Group->sum != 0.0f ? m_GlobalWeight / m_Group->sum : 0.0f;
}

void cl_PuppetAnimWeight::UpdateGlobalWeight()
{
    // Handled apart so that a zero weight gives exactly 0 even under a parent whose global weight
    // is not finite. Otherwise 0.5 below a parent of 0.5 gives 0.25.
    if (m_Weight == 0.0f)
        m_GlobalWeight = 0.0f;
    else
        m_GlobalWeight = m_Parent ? m_Weight * m_Parent->m_GlobalWeight : m_Weight;
}

void cl_PuppetAnimWeight::UpdateWeights(float dt)
{
    if (m_Fading) {
        m_FadeElapsed += dt;
        // A fade of duration 0 ends here on the first update, before the division below. Otherwise
        // the blend is linear: from 0.2 to 1.0 over 0.5 seconds, 0.25 seconds in, gives 0.6.
        if (m_FadeElapsed >= m_FadeDuration)
            SetWeight(m_FadeTarget, 0.0f);
        else
            m_Weight = m_FadeStart + (m_FadeTarget - m_FadeStart) * m_FadeElapsed / m_FadeDuration;
    }
    // Must come before the children, which multiply their weights by this result.
    UpdateGlobalWeight();
    for (auto& child : m_Children)
        child.second->UpdateWeights(dt);
    if (m_GlobalWeight != 0.0f && m_Group)
        m_Group->Add(m_GlobalWeight);
}

void cl_PuppetAnimWeight::UpdateAnimations(float dt)
{
    // Speeds multiply down the tree, so speed 0 freezes the whole subtree. The animations are
    // still updated with a step of 0, which lets them follow weight changes.
    const float step = dt * m_Speed;
    for (auto& child : m_Children)
        child.second->UpdateAnimations(step);
    if (m_MainAnimation)
        m_MainAnimation->Update(step);
    for (auto& slave : m_SlaveAnimations)
        slave.second->Update(step);
}

// Stores the smallest play position among this node's active main animation and its synced
// children, or -1 if there is none. With an own time of 2.0 and a child at 1.5 the result is 1.5.
// A node that is not synced stays at -1.
void cl_PuppetAnimWeight::UpdateSyncedTime()
{
    m_SyncedTime = -1.0f;
    if (m_Synced && m_MainAnimation && m_MainAnimation->IsActive())
        m_SyncedTime = m_MainAnimation->GetTime();
    for (auto& child : m_Children) {
        cl_PuppetAnimWeight* c = child.second.get();
        c->UpdateSyncedTime();
        if (m_Synced && c->m_SyncedTime != -1.0f && (m_SyncedTime == -1.0f || m_SyncedTime > c->m_SyncedTime))
            m_SyncedTime = c->m_SyncedTime;
    }
}

// Climbs to the topmost node of the unbroken chain of synced parents, so that the whole group
// shares one time. The value is the one stored by the last UpdateSyncedTime.
float cl_PuppetAnimWeight::GetSyncedTime() const
{
    const cl_PuppetAnimWeight* node = this;
    while (node->m_Parent && node->m_Parent->m_Synced)
        node = node->m_Parent;
    return node->m_SyncedTime;
}

// Longest time left among the fades to 0 in this subtree; fades to another target do not count. It
// is 0 when nothing fades out.
float cl_PuppetAnimWeight::GetFadeOutTime() const
{
    float remaining = (m_Fading && m_FadeTarget == 0.0f) ? m_FadeDuration - m_FadeElapsed : 0.0f;
    for (const auto& child : m_Children)
        remaining = std::max(remaining, child.second->GetFadeOutTime());
    return remaining;
}

// Jumps to the fade targets in the whole subtree. A node that is not fading gets its own weight
// again, which still flags its animations as changed.
void cl_PuppetAnimWeight::FinishFades()
{
    SetWeight(m_Fading ? m_FadeTarget : m_Weight, 0.0f);
    for (auto& child : m_Children)
        child.second->FinishFades();
}

cl_PuppetSlaveAnimation* cl_PuppetAnimWeight::GetSlaveAnimation(const std::string& slaveId) const
{
    const auto it = m_SlaveAnimations.find(slaveId);
    return it == m_SlaveAnimations.end() ? nullptr : it->second.get();
}

cl_PuppetMainAnimation* cl_PuppetAnimWeight::AddMainAnimation(cl_Puppet* puppet)
{
    // The existing animation is returned, not null, so in FromXml a second element without a slave
    // reloads the same object with its own name.
    if (m_MainAnimation) {
        LOG_WARNING("An MainAnimation allready exists in the weight-node '%s'!", GetPath().c_str());
        return m_MainAnimation.get();
    }
    m_MainAnimation = std::make_unique<cl_PuppetMainAnimation>(puppet, this);
    return m_MainAnimation.get();
}

cl_PuppetSlaveAnimation* cl_PuppetAnimWeight::AddSlaveAnimation(cl_Puppet* puppet, const std::string& slaveId)
{
    // The lookup creates an empty slot for a new id, which is filled below; a filled slot means a
    // duplicate, and the first animation stays.
    auto& slot = m_SlaveAnimations[slaveId];
    if (slot) {
        LOG_WARNING("An Animation for the slave '%s' allready exists in this weight-node!", slaveId.c_str());
        return slot.get();
    }
    slot = std::make_unique<cl_PuppetSlaveAnimation>(puppet, this, slaveId);
    return slot.get();
}

void cl_PuppetAnimWeight::SetAnimTime(float t)
{
    if (m_MainAnimation)
        m_MainAnimation->SetTime(t);
    for (auto& slave : m_SlaveAnimations)
        slave.second->SetTime(t);
}

cl_PuppetAnimWeight* cl_PuppetAnimWeight::GetChild(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Children.size()))
        return nullptr;
    auto it = m_Children.begin();
    std::advance(it, index);
    return it->second.get();
}

// Creates the child if the name is new, so the result is not null, but a misspelt name adds a
// node.
cl_PuppetAnimWeight* cl_PuppetAnimWeight::GetChild(const std::string& name)
{
    auto& slot = m_Children[name];
    if (!slot)
        slot = std::make_unique<cl_PuppetAnimWeight>(this);
    return slot.get();
}

// Takes the node out of the tree together with its subtree. Raw pointers to it, such as those
// recorded by cl_PuppetControl, must not be used afterwards.
bool cl_PuppetAnimWeight::RemoveChild(const std::string& name)
{
    return m_Children.erase(name) > 0;
}

// A node does not know its name, so its parent's children are searched for this pointer. The root
// gives an empty path, its child "walk" gives "/walk".
std::string cl_PuppetAnimWeight::GetPath() const
{
    if (!m_Parent)
        return "";
    for (const auto& child : m_Parent->m_Children)
        if (child.second.get() == this)
            return m_Parent->GetPath() + "/" + child.first;
    return m_Parent->GetPath();
}

// False is returned only for a wrong element, before anything is changed. Animations that fail to
// load are reported, and loading goes on.
bool cl_PuppetAnimWeight::FromXml(TiXmlElement* element, cl_Puppet* puppet)
{
    if (!element || element->ValueStr() != "weight") {
        LOG_ERROR("Couldn't load weight from xml - weight node expected.");
        return false;
    }
    float value = 0.0f;
    const char* valueText = element->Attribute("value");
    if (valueText && !ParseFiniteFloat(valueText, value))
        LOG_WARNING("Weight node '%s': value '%s' is not a finite number; 0 is used.", GetPath().c_str(), valueText);
    // The start weight applies without a fade; a node without a value starts at 0.
    SetWeight(value, 0.0f);
    const char* sync = element->Attribute("sync");
    m_Synced = sync && std::string(sync) == "true";
    if (const char* group = element->Attribute("normalization"))
        m_Group = puppet ? puppet->GetNormalizationGroup(group) : nullptr;
    ReadFadeTime(element, "in", GetPath(), m_FadeInTime);
    ReadFadeTime(element, "out", GetPath(), m_FadeOutTime);

    for (TiXmlElement* anim = element->FirstChildElement("animation"); anim;
         anim = anim->NextSiblingElement("animation")) {
        // Loaded before the animation is set up, because the name may refer to an animation from
        // that skeleton file.
        if (const char* skeleton = anim->Attribute("skeletonfile"))
            if (puppet)
                puppet->LoadAdditionalAnimations(skeleton);
        const char* name = anim->Attribute("name");
        if (!name) {
            LOG_WARNING("Skipped Animation because it's definition lacks required attribute 'name'!");
            continue;
        }
        if (const char* slave = anim->Attribute("slave")) {
            cl_PuppetSlaveAnimation* a = AddSlaveAnimation(puppet, slave);
            if (!a || !a->FromXml(anim))
                LOG_WARNING("Loading and adding animation '%s' of slaveobject '%s' failed!", name, slave);
        } else {
            cl_PuppetMainAnimation* a = AddMainAnimation(puppet);
            if (!a || !a->FromXml(anim))
                LOG_WARNING("Adding MainAnimation '%s' failed!", name);
        }
        if (cl_GameTime* clock = cl_GameTime::GetSingleton())
            clock->TriggerCriticalUpdates();
    }
    for (TiXmlElement* child = element->FirstChildElement("weight"); child;
         child = child->NextSiblingElement("weight")) {
        const char* name = child->Attribute("name");
        if (!name) {
            LOG_WARNING("Skipped a weight node without name in '%s'.", GetPath().c_str());
            continue;
        }
        cl_PuppetAnimWeight* node = GetChild(name);
        node->FromXml(child, puppet);
        // Set after the child's FromXml, which assigns the flag from the child's own attribute and
        // would overwrite it.
        if (m_Synced)
            node->m_Synced = true;
    }
    return true;
}

void cl_PuppetAnimWeight::CurrentStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Only leaves write a value; for inner nodes the weights show in their children.
    if (m_Children.empty())
        element->SetDoubleAttribute("value", GetNormalizedGlobalWeight());
    if (m_MainAnimation) {
        TiXmlElement main("mainanim");
        m_MainAnimation->CurrentStateToXml(&main);
        // TinyXML inserts a copy, so the local element may go out of scope.
        element->InsertEndChild(main);
    }
    for (auto& slave : m_SlaveAnimations) {
        TiXmlElement e("slaveanim");
        slave.second->CurrentStateToXml(&e);
        e.SetAttribute("slave", slave.first);
        element->InsertEndChild(e);
    }
    for (auto& child : m_Children) {
        // A child without weight is left out with everything below it.
        if (child.second->GetNormalizedGlobalWeight() == 0.0f)
            continue;
        TiXmlElement e("weight");
        e.SetAttribute("name", child.first);
        child.second->CurrentStateToXml(&e);
        element->InsertEndChild(e);
    }
}

// Builds a flat list: the children add to the same element, and only the path shows the depth.
// Slave animations are not listed.
void cl_PuppetAnimWeight::AddAnimationsToList(const std::string& path, TiXmlElement* element)
{
    if (!element)
        return;
    if (m_MainAnimation) {
        TiXmlElement e("anim");
        e.SetAttribute("name", path);
        element->InsertEndChild(e);
    }
    for (auto& child : m_Children)
        child.second->AddAnimationsToList(path + "/" + child.first, element);
}
