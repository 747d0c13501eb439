#pragma once
#include <string>

namespace Ogre {
class Entity;
class SceneNode;
}

// A puppet entity on the shared skeleton, as the puppet's accessors copy it out.
struct st_SubMesh {
    Ogre::Entity* entity = nullptr;
    Ogre::SceneNode* node = nullptr;  // child of the puppet's node holding the entity
    bool dynamicBounds = false;       // asked for by the data; not supported
    std::string assetRef = "parent";
};

// An entity placed on demand by slave animations; its node has no parent until then.
struct st_SlaveObject {
    Ogre::Entity* entity = nullptr;
    Ogre::SceneNode* node = nullptr;
    std::string position;  // placement name
    std::string assetRef = "parent";
};

// Nodes of one group share their weight; the sum is refilled every frame per tree root.
// A root's pass starts the sum afresh on its first contribution, so after the frame each
// group still holds the sum of the root that used it last (for readers outside the update).
struct st_NormalizationGroup {
    std::string name;
    float sum = 0.0f;
    int pass = -1;                       // the root pass that last filled the sum
    const int* currentPass = nullptr;    // the owning puppet's running pass
    void Add(float weight)
    {
        const int now = currentPass ? *currentPass : -1;
        if (pass != now) {
            pass = now;
            sum = 0.0f;
        }
        sum += weight;
    }
};
