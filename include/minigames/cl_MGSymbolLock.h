#pragma once
#include <string>
#include "minigames/cl_Minigame.h"
#include "sound/IMixerCallback.h"

namespace Ogre {
class SceneNode;
}

// A lock of three symbol rollers (left, middle, right) in the current scene, eight positions
// each, turned up or down by click. At positions 3, 5, 7 it plays its opening sound and then
// tells the caller "win". A note at the lock can be taken ("zettel"); the exit border and
// Escape give up ("lose"). The scene objects have fixed names; positions live in script globals.
class cl_MGSymbolLock : public cl_Minigame, public IMixerCallback {
public:
    static constexpr int kKeyEscape = 1;
    static constexpr int kQueryMask = 1;
    static constexpr float kTurnDegrees = 45.0f;
    static constexpr float kTurnSpeed = 90.0f;

    ~cl_MGSymbolLock() override;

    bool Update(float seconds) override;
    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override;
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;
    void PlaybackFinished(int playbackId, en_PlaybackResult result) override;

    bool hasInt(const std::string& key);
    int getInt(const std::string& key);
    void setInt(const std::string& key, int value);
    void startRotation(const std::string& key, bool up);
    void stopRotation();
    void updatePosition(const std::string& key, int delta);
    void checkPosition();

    bool IsRotating() const { return m_Rotating; }
    bool IsNoteAvailable() const { return m_NoteAvailable; }
    const std::string& GetOpenSound() const { return m_OpenSound; }

private:
    void initPositions();
    void initNote();
    void initClickObjects();
    void initClickObject(const std::string& name);
    void takeNote();

    Ogre::SceneNode* m_RollerNode = nullptr;
    bool m_Rotating = false;
    bool m_Up = false;
    float m_Turned = 0.0f;
    float m_TurnSpeed = kTurnSpeed;
    bool m_NoteAvailable = false;
    std::string m_UpSound;
    std::string m_DownSound;
    std::string m_OpenSound;
    int m_OpenPlayback = 0;
};
