#pragma once
// The demo game with the real game components (whose save-game manager is the one under test),
// a clock whose date and played time the test sets, and an application stand-in that records
// its state changes.
#include <filesystem>
#include <string>
#include "common/GameTime.h"
#include "common/IGameApplication.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"
#include "support/DemoChapterWorld.h"
#include "support/SeqActionKindsGuard.h"

namespace save_test {

class SaveClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
    void GetDateTime(st_DateTime& dateTime) override { DateTimeFromStamp(stamp, dateTime); }
    long stamp = 1700000000;
};

class StateRecorder : public IGameApplication {
public:
    void Quit() override {}
    void GoToState(en_RuvoState next) override
    {
        calls += std::to_string(int(next)) + ";";
        state = next;
    }
    en_RuvoState GetState() const override { return state; }
    void CurrentPickStateToXml(TiXmlElement*) override {}
    bool SaveScreenshot(const std::string&) override { return false; }
    en_RuvoState state = RUVOSTATE_INGAME;
    std::string calls;
};

class SaveGameWorld {
public:
    explicit SaveGameWorld(const std::string& extraConfig = "") : demo("en", extraConfig)
    {
        Saves().Init();
    }
    ~SaveGameWorld() { demo.loader->GameOver(); }

    cl_SaveGameManager& Saves() { return *hub.GetSaveGameManager(); }
    std::string Folder() const { return demo.UserDir() + "savegames/"; }
    // A Lua expression's value as text ("nil" when it has none).
    std::string Lua(const std::string& expression)
    {
        cl_ArgList results;
        demo.scripts->ExecuteString("return tostring(" + expression + ")", results);
        return results.GetCount() ? results.Get(0)->GetString() : "nil";
    }
    void Run(const std::string& script) { demo.scripts->ExecuteString(script); }
    int Played() { return int(clock.GetPlayedTime()); }

    SeqActionKindsGuard actionKinds;  // the demo's opening uses them
    SaveClock clock;
    DemoChapterWorld demo;
    StateRecorder application;
    cl_SeamGuard<IGameApplication> applicationSeam{&application};
    cl_GameComponents hub;
};

} // namespace save_test
