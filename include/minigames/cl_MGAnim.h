#pragma once
#include <string>
#include <vector>
#include "minigames/cl_Minigame.h"

namespace Ogre {
class AnimationState;
}

// Plays listed animations of entities of the current scene to their end, then reports "done".
// Escape reports "cancel" and lets them go on.
class cl_MGAnim : public cl_Minigame {
public:
    struct st_MGAnimItem {
        std::string entity;
        std::string animation;
        Ogre::AnimationState* state = nullptr;
    };

    static constexpr int kKeyEscape = 1;

    bool Update(float seconds) override;
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override {}

    const std::vector<st_MGAnimItem>& GetItems() const { return m_Items; }

private:
    std::vector<st_MGAnimItem> m_Items;
};
