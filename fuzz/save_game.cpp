// Save files from outside: the listing reads their headers, then the load's path repairs old
// story state in memory and hands the saved tree to the game state, which writes it back out.
// Any bytes must give logged errors at worst.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "assets/IGameStatePools.h"
#include "assets/cl_GameState.h"
#include "common/ScriptSystem.h"
#include "common/XmlParse.h"
#include "common/cl_Config.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"
#include "statechart/cl_StateChartSystem.h"
#include "support/st_FuzzOgre.h"

namespace {

class EchoPools : public IGameStatePools {
public:
    void LoadChapter(const std::string&, const std::string&, IDataLoadListener*) override {}
    std::string GetTextById(const std::string& textId) override { return textId; }
};

struct Engine {
    Engine()
        : folder(std::filesystem::temp_directory_path() / ("ruvo_fuzz_saves_" + std::to_string(::getpid()))),
          config(folder.string() + "/", folder.string() + "/", folder.string() + "/")
    {
        cl_Seam<IGameStatePools>::Install(&bridge);
        saves.Init();
    }
    ~Engine()
    {
        cl_Seam<IGameStatePools>::Uninstall(&bridge);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    cl_StillClock clock;
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    EchoPools bridge;
    cl_GameState state;
    cl_Config config;
    cl_SaveGameManager saves;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto engine = std::make_unique<Engine>();  // one per process, freed at exit
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(engine->saves.GetFolder() + "savegame0.rsg", std::ios::binary | std::ios::trunc) << text;
    engine->saves.Init();

    TiXmlDocument document;
    ParseXml(document, text, "fuzz.rsg");
    TiXmlElement* root = document.FirstChildElement("savegame");
    if (!root)
        return 0;
    cl_SaveGameManager::st_SaveGameEntry entry;
    cl_SaveGameManager::LoadSaveGameEntry(entry, "fuzz.rsg", root);
    cl_SaveGameManager::GetVersionTag(root);
    cl_SaveGameManager::PatchSaveGame(root);
    if (TiXmlElement* gamestate = root->FirstChildElement("gamestate")) {
        engine->state.LoadGameState(gamestate);
        TiXmlElement saved("savegame");
        engine->state.ToXml(&saved);
        engine->state.UnloadGameState();
    }
    return 0;
}
