#pragma once
#include <memory>
#include <string>
#include <vector>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/items/cl_PatchItem.h"
#include "minigames/PuzzleSupport.h"
#include "minigames/cl_Minigame.h"

namespace Ogre {
class SceneManager;
class SceneNode;
}

// A code-breaking panel in the current scene: symbol circles turn one symbol per click, a push
// button asks for an evaluation, and a row of lamps shows how many circles are right (green),
// show a symbol another circle needs (yellow) or are wrong (red). The caller hears "win" or
// "wrong" once the lamps have settled; it ends the game itself.
class cl_MGPanel : public cl_Minigame {
public:
    static constexpr int kKeyEscape = 1;
    static constexpr int kQueryMask = 4;
    static constexpr float kButtonPressDuration = 1.5f;

    enum scoreboardColors { RED = 0, YELLOW = 1, GREEN = 2 };

    struct circle {
        std::string id;
        int rightSymbol = 0;
        int current = 0;
        std::vector<int> symbols;
        std::string rotateCW;
        std::string rotateCCW;
        std::string clickObject;
        float stepAngle = 0.0f;
        Ogre::SceneNode* node = nullptr;
        float turned = 0.0f;
        Ogre::Quaternion baseOrientation = Ogre::Quaternion::IDENTITY;
        std::string nodeName;
        bool rotating = false;
        bool counterClockwise = false;
    };

    struct scoreboard {
        std::string id;
        int colour = RED;
        std::string rotateCW;
        std::string rotateCCW;
        cl_PatchAnimationInitiator animation;
        std::string patchItemId;
        // A step animation was started; the initiator reads as unfinished before its first one.
        bool animated = false;
        bool IsAnimating() const { return animated && !animation.IsDone(); }
    };

    bool Update(float seconds) override;
    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override {}
    void MouseUp(float x, float y, int button) override;
    void KeyPressed(int key) override;
    void KeyReleased(int key) override { cl_Minigame::KeyReleased(key); }
    void FromXml(TiXmlElement* element) override;
    void FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    // Turns a circle by one symbol: +1 clockwise, -1 counter-clockwise.
    void rotateCircle(int index, int direction);
    void chkSymbols(bool silent);
    void moveScoreboardToColor(int index, int target);

    const std::vector<std::unique_ptr<circle>>& GetCircles() const { return m_Circles; }
    const std::vector<std::unique_ptr<scoreboard>>& GetLamps() const { return m_Lamps; }
    const std::vector<int>& GetResults() const { return m_Results; }
    const std::string& GetPendingResult() const { return m_Result; }
    float GetButtonTimeLeft() const { return m_ButtonTimeLeft; }
    const std::string& GetButtonClickObject() const { return m_ButtonClickObject; }

private:
    void InitCircles();
    bool IsPressing() const { return m_ButtonTimeLeft > 0.0f; }

    std::string m_TurnSound;
    std::string m_ButtonSound;
    std::string m_ScoreboardSound;
    std::string m_ButtonNodeName;
    Ogre::SceneNode* m_ButtonNode = nullptr;
    Ogre::Vector3 m_ButtonRest = Ogre::Vector3::ZERO;
    std::string m_Backdrop;
    std::string m_Shot;
    PuzzleSupport::st_SceneView m_PreviousView;
    float m_ButtonPressDuration = kButtonPressDuration;
    float m_ButtonTimeLeft = 0.0f;
    float m_TurnSpeed = 1.0f;
    Ogre::SceneManager* m_OgreSceneManager = nullptr;
    std::string m_ButtonClickObject;
    std::vector<int> m_Results;
    std::vector<std::unique_ptr<scoreboard>> m_Lamps;
    std::vector<std::unique_ptr<circle>> m_Circles;
    std::string m_Result;
};
