#pragma once
#include <string>
#include <OgreVector.h>

class IActionInitiator;
class cl_Character;
class cl_Scene;
class cl_SceneAsset;
namespace Ogre {
class SceneNode;
}

// What the sequence actions that move, place and animate things ask of the running game.
// Each answer is null (or false) when the part of the game it needs is not there.

// "" and "avatar" give the avatar; any other id the character manager's character of that id,
// else whatever the sequence host knows under it.
cl_Character* FindSeqCharacter(const std::string& id);
cl_Scene* GetSeqCurrentScene();
// The current scene's asset.
cl_SceneAsset* GetSeqSceneAsset();
// A node of the scene graph by name: the scene manager's OGRE scene manager, else the current scene's.
Ogre::SceneNode* FindSeqSceneNode(const std::string& name);
// The world position of the camera the game looks through.
bool GetSeqCameraPosition(Ogre::Vector3& position);
// The world position of a node, brought up to date first.
Ogre::Vector3 GetSeqNodePosition(Ogre::SceneNode* node);
// Whether the current character carries the item (its entry in the game state's inventory).
bool IsCarriedByCurrentCharacter(const std::string& itemId);

// The character, item or patch item an action handed itself to as the initiator of a walk,
// turn, look or animation. Skipped walks and animations go on after their action is done, so an
// action deleted first takes itself back (its holder member does, as the action goes) and the
// report that comes later reaches nobody.
class cl_SeqInitiatorHolder {
public:
    explicit cl_SeqInitiatorHolder(IActionInitiator* action) : m_Action(action) {}
    ~cl_SeqInitiatorHolder() { Forget(); }
    cl_SeqInitiatorHolder(const cl_SeqInitiatorHolder&) = delete;
    cl_SeqInitiatorHolder& operator=(const cl_SeqInitiatorHolder&) = delete;

    // lookupId: the name the action found the holder by; ownId: the holder's own id.
    void Set(const std::string& lookupId, const std::string& ownId);

private:
    void Forget();

    IActionInitiator* m_Action;
    bool m_Held = false;
    std::string m_LookupId;
    std::string m_OwnId;
};
