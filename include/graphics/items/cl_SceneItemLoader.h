#pragma once

class TiXmlElement;
class cl_SceneItem;
namespace Ogre {
class SceneManager;
}

// Reads scene items from "item" elements of the game data.
class cl_SceneItemLoader {
public:
    // Null (logged) for anything but an "item" element with "assetref"; null without a scene manager.
    static cl_SceneItem* Load(Ogre::SceneManager* sceneManager, TiXmlElement* element);
    static bool LoadSceneInclude(cl_SceneItem* item, TiXmlElement* element) { return LoadFromXml(item, element, false); }
    // The item is reset by its owner first; the puppet stays as built.
    static bool Reload(cl_SceneItem* item, TiXmlElement* element) { return LoadFromXml(item, element, true); }
    static bool LoadFromXml(cl_SceneItem* item, TiXmlElement* element, bool reload);
    static void Unload(cl_SceneItem* item);

private:
    static void LoadControls(cl_SceneItem* item, TiXmlElement* controls);
    static void LoadFocusTarget(cl_SceneItem* item, TiXmlElement* element);
};
