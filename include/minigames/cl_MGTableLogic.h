#pragma once
#include <memory>
#include <string>
#include <vector>
#include <OgreVector.h>

enum en_MGTableGamestate { MGTABLE_PART1 = 0, MGTABLE_TRANSITION = 1, MGTABLE_PART2 = 2 };

// What the altar puzzle does to its scene and to the game. The puzzle on a real scene and the
// tests implement it; the rules below reach nothing else, and they hold no pointer into a
// scene, so a scene that goes away leaves nothing dangling here.
class IMGTableStage {
public:
    virtual ~IMGTableStage() = default;
    // Script globals "_globals.mg_table_<key>"; never set reads false or 0.
    virtual bool GetBool(const std::string& key) = 0;
    virtual int GetInt(const std::string& key) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void Send(const std::string& event) = 0;
    virtual void PlaySound(const std::string& id) = 0;
    virtual int GetDifficulty() = 0;
    virtual bool TaskItemInState(const std::string& state) = 0;
    virtual void InitClickObjects() = 0;

    // Button i (1..10) is the frame sheet "knopf<i>".
    virtual void SetButtonFrame(int button, int frame) = 0;
    // Loop none, the speed, the first frame, enabled.
    virtual void StartButtonFlip(int button, int from, float speed) = 0;
    // The frame the sheet shows dt ahead, and the frame it shows now.
    virtual void ReadButton(int button, float dt, int& frameAhead, int& currentFrame) = 0;
    // Disabled and resting on the frame.
    virtual void StopButton(int button, int frame) = 0;
    virtual void SetGlow(int button, bool on) = 0;
    // Gives the sub-entity of the scene entity the material when it has another one.
    virtual void SetMaterial(const std::string& entity, const std::string& material, int subEntity) = 0;
    // Turns the disc (1..3) around its node's local Y axis.
    virtual void TurnDisc(int disc, float degrees) = 0;
    virtual void MoveCylinder(const Ogre::Vector3& localDelta) = 0;
    virtual void SetCylinderVisible(bool visible) = 0;
    virtual void ScrollReflection(const Ogre::Vector2& delta) = 0;
    virtual void SetReflectionScroll(const Ogre::Vector2& scroll) = 0;
};

// The rules of the altar table: two parts joined by an animated transition, with all progress
// in script globals. Entity names are those of the puzzle's scene.
class cl_MGTableLogic {
public:
    enum en_Sound { SOUND_WHEEL1, SOUND_WHEEL2, SOUND_WHEEL3, SOUND_WHEELS, SOUND_BUTTON_ON, SOUND_BUTTON_OFF,
                    SOUND_BUTTON_SWITCH, SOUND_CYLINDER, SOUND_COUNT };
    enum en_Target { TARGET_NONE, TARGET_CYLINDER, TARGET_DISC, TARGET_BUTTON, TARGET_OTHER };
    struct st_Cursor {
        bool use = false;
        bool take = false;
        bool exit = false;
    };

    struct st_MGTableAniButton {
        int button = 0;
        bool ascending = true;
        int target = 0;
    };
    struct st_MGTableAniWheel {
        int disc = 0;
        bool forward = true;
        float turned = 0.0f;
        float speed = 0.0f;
    };
    struct st_MGTableAniCylinder {
        Ogre::Vector3 direction = Ogre::Vector3::UNIT_Y;
        float speed = 0.0f;
        float distance = 0.0f;
        float done = 0.0f;
    };
    struct st_MGTableAniReflection {
        Ogre::Vector2 direction = Ogre::Vector2::ZERO;
        float speed = 0.0f;
        float amount = 0.0f;
        float done = 0.0f;
    };

    static constexpr float kCylinderLift = 24.934f;
    static const char* const kCylinder;
    static const char* const kDiscs[3];
    static const char* const kSoundNames[SOUND_COUNT];

    explicit cl_MGTableLogic(IMGTableStage& stage) : m_Stage(stage) {}

    void SetSound(en_Sound sound, const std::string& id) { m_Sounds[sound] = id; }
    const std::string& GetSound(en_Sound sound) const { return m_Sounds[sound]; }

    // The puzzle's scene is shown: reads the part, sends "start", puts the scene into the
    // state the globals describe and runs the check.
    void OnSceneLoaded();
    void Update(float dt);
    // Which thing of the puzzle a picked entity is; index is the disc or button number.
    static en_Target ClassifyHit(const std::string& entityName, int& index);
    st_Cursor Hover(en_Target target, int index, bool inExitArea);
    void Click(en_Target target, int index, bool inExitArea);
    // Developer keys 1, 2 and 3 of the main keyboard (OIS 2, 3, 4).
    void JumpKey(int key);
    // Drops every running animation: what they would have shown the globals already hold,
    // and the next scene load shows it.
    void CancelAnimations();
    bool IsAnimating() const;

    en_MGTableGamestate GetGamestate() const { return m_Gamestate; }
    int GetTransitionStep() const { return m_TransitionStep; }
    const std::vector<st_MGTableAniButton>& GetButtonAnimations() const { return m_Buttons; }
    const std::vector<st_MGTableAniWheel>& GetWheelAnimations() const { return m_Wheels; }
    bool IsCylinderMoving() const { return m_Cylinder != nullptr; }
    bool IsReflectionMoving() const { return m_Reflection != nullptr; }

    bool CanClickButton(int button) const;
    bool CanClickWheel(int disc) const;
    bool CanTakeCylinder();
    bool CanUseCylinder();
    bool CheckButtonsPart1();
    bool CheckButtonsPart2();
    int GetCurentFrameByButtonId(int button, bool on) const;
    void CheckGamestate(bool atSceneLoad);

private:
    void SetGamestate(en_MGTableGamestate state);
    void InitButtons();
    void InitWheels();
    void InitCylinder();
    bool CheckWheels();
    void TransitionStep();
    void SetGlow(int button, bool on);
    void UpdateGlow(int button, int frame);
    void AnimateButton(int button, int from, int to);
    void AnimateWheel(int disc, bool forward, float seconds);
    void AnimateCylinder(float seconds, const Ogre::Vector3& direction, float distance);
    void AnimateReflection(float seconds, const Ogre::Vector2& direction, float amount);
    void ButtonClicked(int button);
    void WheelClicked(int disc);
    void CylinderClicked();
    void SetDiscs(bool outer, bool middle, bool inner);
    void Play(en_Sound sound);

    IMGTableStage& m_Stage;
    en_MGTableGamestate m_Gamestate = MGTABLE_PART1;
    int m_TransitionStep = 0;
    std::vector<st_MGTableAniWheel> m_Wheels;
    std::vector<st_MGTableAniButton> m_Buttons;
    std::unique_ptr<st_MGTableAniCylinder> m_Cylinder;
    std::unique_ptr<st_MGTableAniReflection> m_Reflection;
    std::string m_Sounds[SOUND_COUNT];
    bool m_PartOneReported = false;
    // "win" goes out once per visit of the scene.
    bool m_WinSent = false;
};
