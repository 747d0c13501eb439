#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <OgreQuaternion.h>
#include "common/Interfaces/IActionInitiator.h"
#include "minigames/PuzzleRules.h"
#include "minigames/PuzzleSupport.h"
#include "minigames/cl_Minigame.h"

namespace Ogre {
class SceneManager;
class SceneNode;
}

// A combination lock of symbol wheels in the current scene: each wheel turns left or right by
// one symbol per click; a check button compares the wheels with coded combinations and sends
// the first matching one's event when its condition holds. The caller ends the game.
class cl_MGStoneWheels : public cl_Minigame, public ISyncedActionInitiator {
public:
    static constexpr int kKeyEscape = 1;
    static constexpr int kQueryMask = 4;
    static constexpr int kTurnLeft = 1;
    static constexpr int kTurnRight = -2;

    struct stonewheel {
        std::string id;
        Ogre::Quaternion baseOrientation = Ogre::Quaternion::IDENTITY;
        std::string nodeName;
        std::string turnLeftClickObject;
        std::string turnRightClickObject;
        float turned = 0.0f;
        float stepAngle = 0.0f;
        Ogre::SceneNode* node = nullptr;
        int symbol = 0;
        int referenceSymbol = 0;
        std::vector<int> symbols;
        int direction = kTurnLeft;
    };
    typedef st_WheelCombination combination;

    ~cl_MGStoneWheels() override;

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

    // The check button's animation has ended, completed or cut short.
    void OnDone(en_ActionResult result) override;
    void OnStart() override {}
    void TimeOut(float seconds) override {}

    void RotateOneWheel(int index, int direction);
    bool IsRotating() const { return !m_TurningWheels.empty(); }
    void checkCombination();

    const std::vector<std::unique_ptr<stonewheel>>& GetWheels() const { return m_Wheels; }
    const std::vector<std::unique_ptr<combination>>& GetCombinations() const { return m_Combinations; }
    const std::vector<int>& GetTurningWheels() const { return m_TurningWheels; }

private:
    void InitStoneWheels();
    void ShowHelp(bool show);
    // The orientation of a wheel at rest on its present symbol.
    Ogre::Quaternion RestOrientation(const stonewheel& wheel) const;

    Ogre::SceneManager* m_OgreSceneManager = nullptr;
    std::vector<int> m_TurningWheels;
    std::vector<std::unique_ptr<combination>> m_Combinations;
    float m_TurnSpeed = 1.0f;
    std::vector<std::unique_ptr<stonewheel>> m_Wheels;
    std::string m_TurnSound;
    std::string m_ButtonSound;
    std::string m_HelpPatch;
    std::string m_HelpCondition;
    std::string m_CheckClickObject;
    std::string m_Backdrop;
    std::string m_Shot;
    PuzzleSupport::st_SceneView m_PreviousView;
};
