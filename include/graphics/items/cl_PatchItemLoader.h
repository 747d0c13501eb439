#pragma once

class TiXmlElement;
class cl_PatchItem;
namespace Ogre {
class SceneManager;
}

// Reads patch items from "patchitem" elements: animations, their timed events and the
// item's event trigger.
class cl_PatchItemLoader {
public:
    // Null (logged) without a scene manager or a "patchitem" element.
    static cl_PatchItem* Load(Ogre::SceneManager* sceneManager, TiXmlElement* element);
    static bool LoadFromXml(cl_PatchItem* item, TiXmlElement* element, bool clear);
    static void Reload(cl_PatchItem* item, TiXmlElement* element) { LoadFromXml(item, element, true); }
    static void LoadSceneInclude(cl_PatchItem* item, TiXmlElement* element) { LoadFromXml(item, element, false); }
    static void Unload(cl_PatchItem* item);
};
