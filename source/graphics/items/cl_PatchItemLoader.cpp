/*
 * Creates patch items from "patchitem" XML and can also read such XML into an existing item. Load
 * checks the node, creates an empty item and lets LoadFromXml fill in animations, visual states
 * and the event trigger. Animation timing depends on the patch in the current scene, so that scene
 * has to be current before loading.
 */
#include "graphics/items/cl_PatchItemLoader.h"
#include "common/CommonIncludes.h"
#include <cmath>
#include <cstdlib>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/PatchAnimationReader.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

cl_AnimatedPatch* CurrentScenePatch(const std::string& id)
{
    cl_SceneManager* manager = cl_SceneManager::GetSingleton();
    cl_Scene* scene = manager ? manager->GetCurrentScene() : nullptr;
    return scene ? dynamic_cast<cl_AnimatedPatch*>(scene->GetPatchByName(id)) : nullptr;
}

// An animation without a name or patch id is skipped. A name that occurs twice keeps the later
// definition, because SetAnimation overwrites the entry.
void LoadAnimation(cl_PatchItem* item, TiXmlElement* element)
{
    const char* name = element->Attribute("name");
    const char* patchId = element->Attribute("patch");
    if (!name || !patchId)
        return;
    st_PatchAnimationProperties animation;
    animation.patch = patchId;
    if (element->Attribute("mode"))
        LOG_WARNING("Looped Animations aren't supported anymore! Use VisualStates...");
    // Timing needs the patch's frame count and frame duration. If the current scene lacks the
    // patch, the timing attributes are not read and the defaults stay.
    if (cl_AnimatedPatch* patch = CurrentScenePatch(patchId))
        ReadPatchAnimationTiming(element, patch->GetFrameCount(), patch->GetFrameDuration(), animation);
    if (const char* followup = element->Attribute("followup"))
        animation.followup = followup;
    for (TiXmlElement* event = element->FirstChildElement("event"); event; event = event->NextSiblingElement("event")) {
        // The element's text is the event's name, so an event without text is skipped.
        const char* text = event->GetText();
        if (!text)
            continue;
        float time = 0.0f;
        ParseFiniteFloat(event->Attribute("time"), time);
        animation.events.insert({text, time});
    }
    item->SetAnimation(name, animation);
}

}  // namespace

cl_PatchItem* cl_PatchItemLoader::Load(Ogre::SceneManager* sceneManager, TiXmlElement* element)
{
    if (!sceneManager || !element || element->ValueStr() != "patchitem") {
        LOG_ERROR("Couldn't load patchitem from xml - patchitem node expected.");
        return nullptr;
    }
    cl_PatchItem* item = new cl_PatchItem();
    LoadFromXml(item, element, false);
    return item;
}

// Without clear, the XML is merged: animations of the same name are replaced and the others stay.
// With clear, a running animation is stopped, and a waiting initiator is told, before the old
// definitions go.
bool cl_PatchItemLoader::LoadFromXml(cl_PatchItem* item, TiXmlElement* element, bool clear)
{
    if (!item || !element)
        return false;
    if (clear) {
        item->ClearAnimations();
        item->ClearVisualStateElements();
    }
    if (TiXmlElement* animations = element->FirstChildElement("animations"))
        for (TiXmlElement* animation = animations->FirstChildElement("animation"); animation;
             animation = animation->NextSiblingElement("animation"))
            LoadAnimation(item, animation);
    if (TiXmlElement* states = element->FirstChildElement("visualstates"))
        item->LoadVisualStatesFromXml(states);
    if (TiXmlElement* trigger = element->FirstChildElement("trigger"))
        item->GetEventTrigger()->FromXml(trigger);
    return true;
}

// The item's destructor tells the removal listeners and unregisters from clock and patch.
void cl_PatchItemLoader::Unload(cl_PatchItem* item)
{
    delete item;
}
