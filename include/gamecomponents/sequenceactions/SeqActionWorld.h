#pragma once
#include <string>
#include <OgreVector.h>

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
