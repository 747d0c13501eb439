#pragma once
#include <string>
#include <vector>

class TiXmlElement;
class cl_AssetLogic;
struct st_HotSpotEntry;

// A self-contained game that takes over input for a while and tells the logic that started
// it how it went, as event strings. The manager makes each one once and reuses it for every
// start: data read by FromXml stays, run-time state is rebuilt by OnStart.
class cl_Minigame {
public:
    // OIS key code of the cheat key (C) and the span in which three releases count.
    static constexpr int kCheatKey = 46;
    static constexpr float kCheatPeriod = 2.6f;
    static constexpr int kCheatReleases = 3;

    cl_Minigame() = default;
    virtual ~cl_Minigame() = default;
    cl_Minigame(const cl_Minigame&) = delete;
    cl_Minigame& operator=(const cl_Minigame&) = delete;

    virtual void Hide() {}
    virtual void Show() {}
    // Elapsed seconds of the clock group "minigame"; false asks the manager to end the game.
    virtual bool Update(float seconds);
    // Mouse positions are fractions of the viewport, y downwards; buttons are OIS ids.
    virtual void MouseMoved(float x, float y) {}
    virtual void MouseDown(float x, float y, int button) {}
    virtual void MouseUp(float x, float y, int button) {}
    // OIS key codes.
    virtual void KeyPressed(int key) {}
    virtual void KeyReleased(int key);
    virtual void FromXml(TiXmlElement* element) {}
    virtual void Unload() {}
    // The scene has filled the list already; the game may add to it or replace it.
    virtual void FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots) {}
    // Counts releases of the cheat key (released) or lets the period run (not released);
    // three releases within one period send "_cheat".
    virtual void testCheat(bool released, float seconds);
    virtual void OnStart(const std::string& name) {}
    virtual void OnAbort() {}

    // Only the manager calls these two; it has ended any other game before a start.
    void Start(const std::string& name, cl_AssetLogic* caller);
    void Abort();
    // Tells the caller's logic; nothing when nobody started the game with a caller.
    void SendToCaller(const std::string& event);

    cl_AssetLogic* GetCaller() const { return m_Caller; }
    float GetCheatTimer() const { return m_CheatTimer; }
    int GetCheatCount() const { return m_CheatCount; }

private:
    float m_CheatTimer = 0.0f;
    int m_CheatCount = 0;
    cl_AssetLogic* m_Caller = nullptr;
};
