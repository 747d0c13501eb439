/*
 * Declares pure callbacks that hand over additions and removals as XML elements, but moves as an
 * id with its old and new location.
 */
#pragma once
#include <string>

class TiXmlElement;

// What a loaded scene hears from its scene asset when the scene's content state changes.
class ISceneStateListener {
public:
    virtual void SceneObjectAdded(TiXmlElement* element) = 0;
    virtual void SceneObjectRemoved(TiXmlElement* element) = 0;
    virtual void PuppetAdded(TiXmlElement* element) = 0;
    virtual void PuppetRemoved(TiXmlElement* element) = 0;
    virtual void SpawnAllObjects() = 0;
    virtual void RemoveAllObjects() = 0;
    virtual void SavingScene() = 0;
    virtual void MoveSceneObject(const std::string& itemId, const std::string& oldLocation,
                                 const std::string& newLocation) = 0;
    virtual void MovePuppet(const std::string& characterId, const std::string& oldLocation,
                            const std::string& newLocation) = 0;

protected:
    // Protected and non-virtual: code that holds only a pointer to this interface cannot delete
    // the listener through it.
    ~ISceneStateListener() = default;
};
