#pragma once
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/AssetTestSupport.h"
#include "assets/IGameStatePools.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_TextAsset.h"
#include "common/Interfaces/IDataLoadListener.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_StateChartSystem.h"

// The game state's pools are this pool manager's.
class cl_ForwardingPools : public IGameStatePools {
public:
    void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                     IDataLoadListener* listener) override
    {
        cl_PoolManager::GetSingleton()->LoadChapter(commonFolder, chapterFolder, listener);
    }
    std::string GetTextById(const std::string& textId) override
    {
        return cl_PoolManager::GetSingleton()->GetTextPool()->GetTextById(textId);
    }
};

// A state chart that records every "ping" it gets in the Lua global "trace" as
// "<asset>:<type of data>=<data>;".
inline const char* RecorderChart()
{
    return R"(<scxml initialstate="idle"><state id="idle">
  <transition event="ping" target="idle"><script>trace = trace .. this .. ':' .. type(eventdata) .. '=' .. tostring(eventdata) .. ';'</script></transition>
  <transition event="requeue" target="idle"><script>trace = trace .. this .. ':requeue;'
    sendcmd('poolmanager', 'SendToAssetDelayedOnce', this, 'ping', 'again', 5.0)</script></transition>
  <transition event="chain" target="idle"><script>trace = trace .. this .. ':chain;'
    sendcmd('poolmanager', 'SendToAssetDelayed', this, 'ping', 'chained', 0.01)</script></transition>
  <transition event="nested" target="idle"><script>trace = trace .. this .. ':nested;'
    sendcmd('poolmanager', 'SendToAsset', this, 'ping', 'inner')</script></transition>
  <transition event="game.Started" target="idle"><script>trace = trace .. this .. ':started;'</script></transition>
  <transition event="character.TopicActivated" target="idle"><script>trace = trace .. this .. ':on=' .. tostring(eventdata) .. ';'</script></transition>
  <transition event="character.TopicDeactivated" target="idle"><script>trace = trace .. this .. ':off=' .. tostring(eventdata) .. ';'</script></transition>
  <transition event="choosen" target="idle"><script>trace = trace .. this .. ':choosen;'</script></transition>
  <transition event="open" target="opened"/>
</state>
<state id="opened"><transition event="close" target="idle"/></state>
</scxml>)";
}

// Counts the loading screen's calls.
class cl_ProgressCounter : public IDataLoadListener {
public:
    void OnDataLoadStarted(int steps) override { started = steps; }
    void OnDataLoadStepDone() override { ++done; }
    void OnDataLoadEnded() override { ++ended; }
    int started = -1;
    int done = 0;
    int ended = 0;
};

// The engine pieces the pools live among: clock, scripts, state charts, game state and
// the pool manager, with a chapter folder and a common folder on disk.
class PoolsWorld {
public:
    PoolsWorld()
    {
        cl_Seam<IGameStatePools>::Install(&bridge);
        lua.ExecuteString("trace = ''");
    }
    ~PoolsWorld() { cl_Seam<IGameStatePools>::Uninstall(&bridge); }

    // A Lua value as text; a prefix keeps a number's text from coming back as a number.
    std::string Lua(const std::string& expression)
    {
        cl_ArgList results;
        lua.ExecuteString("return '=' .. tostring(" + expression + ")", results);
        return results.GetCount() ? results.Get(0)->GetString().substr(1) : std::string("<none>");
    }

    std::string ChapterPath() const { return folder.Path() + "chapter1/"; }
    std::string CommonPath() const { return folder.Path() + "common/"; }
    void WriteChapter(const std::string& relative, const std::string& content) const
    {
        folder.Write("chapter1/" + relative, content);
    }
    void WriteCommon(const std::string& relative, const std::string& content) const
    {
        folder.Write("common/" + relative, content);
    }
    void LoadChapter(IDataLoadListener* listener = nullptr)
    {
        state.LoadChapter(CommonPath(), ChapterPath(), listener);
    }
    // Starts a game from a gamestate text.
    bool StartGame(const std::string& gamestateXml)
    {
        TiXmlDocument document;
        ParseXml(document, gamestateXml, "test game state");
        return state.LoadGameState(document.RootElement());
    }
    // Saves the game and starts it again from what was saved.
    void SaveAndReload()
    {
        TiXmlElement holder("savegame");
        state.ToXml(&holder);
        TiXmlElement saved(*holder.FirstChildElement("gamestate"));
        state.LoadGameState(&saved);
    }
    std::string Trace()
    {
        cl_Argument value;
        lua.GetGlobal("trace", value);
        return value.GetType() == cl_Argument::TYPE_STRING ? value.GetString() : std::string();
    }
    void ClearTrace() { lua.ExecuteString("trace = ''"); }

    cl_CapturingLogger log;
    cl_CountingClock clock;
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    cl_GameState state;
    cl_ForwardingPools bridge;
    cl_PoolManager pools;
    TempFolder folder;
};
