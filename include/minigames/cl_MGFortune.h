#pragma once
#include <string>
#include <OgreQuaternion.h>
#include "minigames/PuzzleRules.h"
#include "minigames/cl_Minigame.h"

namespace Ogre {
class SceneManager;
class SceneNode;
}

// A wheel of coloured fields in the current scene that spins to the colour the story chose
// (the round's answer in _globals.gluecksrad), slowing as it nears it and clicking at every
// field; the caller hears "gameDone" when it stops. Keys 1 to 4 spin again to those colours;
// Escape stops the game.
class cl_MGFortune : public cl_Minigame {
public:
    static constexpr int kKeyEscape = 1;
    static constexpr int kKeyOne = 2;
    static constexpr int kKeyFour = 5;

    bool Update(float seconds) override;
    void MouseMoved(float x, float y) override {}
    void MouseDown(float x, float y, int button) override {}
    void MouseUp(float x, float y, int button) override {}
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void Unload() override { m_TakeOrientation = true; }
    void OnStart(const std::string& name) override;
    void OnAbort() override {}

    // Spins to a field of that colour (counted from 0).
    void startWheel(int colour);
    int getWheelSelectedColor() const;

    bool IsSpinning() const { return m_Spin.spinning; }
    int GetFieldsToGo() const { return m_Spin.fieldsToGo; }
    float GetAngle() const { return m_Angle; }
    float GetFieldAngle() const { return m_FieldAngle; }
    int GetColours() const { return m_Colours; }
    bool IsPlayable() const { return m_Playable; }

private:
    void InitFortune();
    void EndSpin();

    bool m_TakeOrientation = true;
    Ogre::SceneManager* m_OgreSceneManager = nullptr;
    Ogre::Quaternion m_RestOrientation = Ogre::Quaternion::IDENTITY;
    float m_MaxFieldSpeed = 1.0f;
    int m_StartField = 0;
    std::string m_NodeName;
    int m_Rounds = 0;
    float m_Speed = 1.0f;
    float m_Angle = 0.0f;
    float m_FieldAngle = 0.0f;
    Ogre::SceneNode* m_Node = nullptr;
    int m_Colours = 0;
    int m_ColourRepeats = 0;
    st_FortuneSpin m_Spin;
    // False when the definition cannot make a wheel that stops (no fields, no speed).
    bool m_Playable = false;
};
