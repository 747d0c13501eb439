/*
 * Plays a set of entity animations once each and tells the caller when they are over. The XML
 * gives pairs of entity and animation names; the start looks up their states in the current scene,
 * and each update moves these on by the frame time. Names that are not found leave a null state,
 * which the updates pass over.
 */
#include "minigames/cl_MGAnim.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

void cl_MGAnim::FromXml(TiXmlElement* element)
{
    m_Items.clear();
    if (!element)
        return;
    for (TiXmlElement* item = element->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
        const char* entity = item->GetText();
        const char* animation = item->Attribute("anim");
        if (!entity || !*entity || !animation || !*animation) {
            LOG_WARNING("An item of an animation minigame lacks its entity or its \"anim\" (row %i); it is skipped.",
                        item->Row());
            continue;
        }
        st_MGAnimItem entry;
        entry.entity = entity;
        entry.animation = animation;
        m_Items.push_back(entry);
    }
}

void cl_MGAnim::OnStart(const std::string& name)
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    for (st_MGAnimItem& item : m_Items) {
        item.state = nullptr;
        Ogre::Entity* entity = scene ? scene->GetEntityByName(item.entity) : nullptr;
        if (!entity || !entity->hasAnimationState(item.animation)) {
            LOG_WARNING("Minigame '%s': the scene has no entity '%s' with the animation '%s'.", name.c_str(),
                        item.entity.c_str(), item.animation.c_str());
            continue;
        }
        // The time position stays as it is: a finished animation stays finished.
        item.state = entity->getAnimationState(item.animation);
        // Entities make their states looping, and a looping state never reaches its end: the
        // game plays each animation once.
        item.state->setLoop(false);
        item.state->setEnabled(true);
        item.state->setWeight(1.0f);
    }
}

bool cl_MGAnim::Update(float seconds)
{
    cl_Minigame::Update(seconds);
    bool advanced = false;
    for (st_MGAnimItem& item : m_Items) {
        // A state that does not loop stops at its length: from 0, with a length of 1 s and frames
        // of 0.4 s, the time goes 0.4, 0.8, 1. The call that reaches the end still returns true;
        // "done" goes out on the next one, or on the first if there is nothing to play.
        if (item.state && item.state->getTimePosition() < item.state->getLength()) {
            item.state->addTime(seconds);
            advanced = true;
        }
    }
    if (advanced)
        return true;
    SendToCaller("done");
    return false;
}

void cl_MGAnim::KeyPressed(int key)
{
    if (key == kKeyEscape)
        SendToCaller("cancel");
}
