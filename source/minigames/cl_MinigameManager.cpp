/*
 * Owns a registry of named minigames and runs at most one of them at a time. Games enter it as
 * built-ins from the constructor or from XML elements, whose type text picks a factory from a
 * fixed table. Starting a game ends the running one first, then points m_Active at the registry
 * entry; updates, mouse input and hide or show calls are forwarded through that pointer. The game
 * runs until its Update returns false, it is stopped or another one starts. Since m_Active does
 * not own the game, it has to be cleared before its entry goes.
 */
#include "minigames/cl_MinigameManager.h"

#include <functional>
#include <OgreLogManager.h>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "minigames/cl_Credits.h"
#include "minigames/cl_DefaultMinigame.h"
#include "minigames/cl_MGAlchemy.h"
#include "minigames/cl_MGAnim.h"
#include "minigames/cl_MGDance.h"
#include "minigames/cl_MGLockpick.h"
#include "minigames/cl_MGTable.h"
#include "minigames/cl_MGDummy.h"
#include "minigames/cl_MGEasy.h"
#include "minigames/cl_MGFortune.h"
#include "minigames/cl_MGPanel.h"
#include "minigames/cl_MGRecipe.h"
#include "minigames/cl_MGStoneWheels.h"
#include "minigames/cl_MGSymbolLock.h"
#include "minigames/cl_MGTest.h"
#include "minigames/cl_Minigame.h"
#include "minigames/cl_Screensaver.h"
#include "minigames/maps/cl_MGMap.h"
#include "minigames/maps/cl_MGTravelMap.h"
#include "minigames/cl_SplashScreen.h"
#include "minigames/paint/cl_MGPaint.h"
#include "minigames/maps/cl_MGScrollMap.h"

namespace {

typedef std::function<std::unique_ptr<cl_Minigame>()> Factory;

// Gives the table rows one common signature: the new T is returned as a pointer to its base, so
// the caller needs no knowledge of the concrete class.
template <class T>
std::unique_ptr<cl_Minigame> Make()
{
    return std::make_unique<T>();
}

struct st_MinigameType {
    const char* type;
    Factory make;
};

// Built on the first call and shared afterwards. The texts are what the XML "type" attribute must
// match exactly, including case.
const std::vector<st_MinigameType>& Types()
{
    static const std::vector<st_MinigameType> types = {
        {"dummy", Make<cl_MGDummy>},
        {"map", Make<cl_MGMap>},
        {"wheeloffortune", Make<cl_MGFortune>},
        {"scrollmap", Make<cl_MGScrollMap>},
        {"dance", Make<cl_MGDance>},
        {"panel", Make<cl_MGPanel>},
        {"stonewheel", Make<cl_MGStoneWheels>},
        {"splash", Make<cl_SplashScreen>},
        {"symbollock", Make<cl_MGSymbolLock>},
        {"paint", Make<cl_MGPaint>},
        {"lockpick", Make<cl_MGLockpick>},
        {"table", Make<cl_MGTable>},
        {"travelmap", Make<cl_MGTravelMap>},
        {"credits", Make<cl_Credits>},
        {"anim", Make<cl_MGAnim>},
    };
    return types;
}

// Starts and ends go to the program's log file, where players' reports and the end-to-end
// tests look.
void LogLifecycle(const std::string& line)
{
    // Without a log manager the line is dropped, so games can still start and end.
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(line);
}

}  // namespace

cl_MinigameManager::cl_MinigameManager()
{
    // A built-in that is not in this build yet (the cauldron) falls back to "default" when started.
    RegisterMinigame("default", std::make_unique<cl_DefaultMinigame>());
    RegisterMinigame("minigames_kopftopf", std::make_unique<cl_MGAlchemy>());
    RegisterMinigame("minigames_minigame_-_rezept", std::make_unique<cl_MGRecipe>());
    RegisterMinigame("screensaver", std::make_unique<cl_Screensaver>());
    RegisterMinigame("minigames_test", std::make_unique<cl_MGTest>());
    RegisterMinigame("easy", std::make_unique<cl_MGEasy>());
    RegisterClockListenerIfAny(this, "minigame", 0);
    if (cl_GameTime* clock = cl_GameTime::GetSingleton()) {
        clock->SetTimeFlow("minigame", 1.0f);
        clock->SetTimeMaxCap("minigame", 0.1f);
    }
    // Hooked up after the built-ins are registered, so an element that carries a built-in's name
    // configures that object instead of creating a second one.
    RegisterDataParserIfAny("minigame", this);
    cl_Seam<IMinigameInput>::Install(this);
    cl_Seam<IMinigameControl>::Install(this);
}

// Takes the two interfaces back in reverse order of their installation, before the running game
// and the registry go.
cl_MinigameManager::~cl_MinigameManager()
{
    cl_Seam<IMinigameControl>::Uninstall(this);
    cl_Seam<IMinigameInput>::Uninstall(this);
    // Must come before m_Registry.clear(), because Abort is called on an object that the registry
    // owns.
    EndActiveGame();
    UnregisterClockListenerIfAny(this);
    m_Registry.clear();
    RemoveDataParserIfAny("minigame", this);
}

std::vector<std::string> cl_MinigameManager::GetTypeNames()
{
    std::vector<std::string> names;
    for (const st_MinigameType& type : Types())
        names.push_back(type.type);
    return names;
}

// Copies the state to locals and clears the members before calling Abort. A call back into the
// manager from Abort therefore finds no active game and cannot abort the same one twice. With
// nothing running it only clears the fields and logs nothing.
void cl_MinigameManager::EndActiveGame()
{
    cl_Minigame* game = m_Active;
    const std::string name = m_ActiveName;
    m_Active = nullptr;
    m_Caller = nullptr;
    m_ActiveName.clear();
    if (!game)
        return;
    game->Abort();
    LogLifecycle("Minigame '" + name + "' ended");
}

void cl_MinigameManager::StartMinigame(const std::string& name, cl_AssetLogic* caller)
{
    EndActiveGame();
    auto it = m_Registry.find(name);
    if (it == m_Registry.end()) {
        LOG_WARNING("No minigame is called '%s': the default minigame plays in its place.", name.c_str());
        it = m_Registry.find("default");
    }
    // Reached with nothing to play only if "default" is absent too; the previous game has still
    // been ended by then.
    if (it == m_Registry.end() || !it->second)
        return;
    // Set before Start runs, so a game that stops itself or starts another from inside Start acts
    // on the right state. m_ActiveName keeps the requested name even when the default game stands
    // in, and the log shows that name.
    m_Caller = caller;
    m_Active = it->second.get();
    m_ActiveName = name;
    LogLifecycle("Minigame '" + name + "' starts");
    m_Active->Start(name, caller);
}

void cl_MinigameManager::StopMinigame()
{
    EndActiveGame();
}

void cl_MinigameManager::Update(float seconds)
{
    cl_Minigame* game = m_Active;
    if (!game)
        return;
    // The game may have stopped itself or started another one meanwhile: only it ends here.
    if (!game->Update(seconds) && m_Active == game)
        EndActiveGame();
}

// Ignores the fallback: an unregistered name gives false here although StartMinigame would play
// "default" for it.
bool cl_MinigameManager::HasMinigame(const std::string& name) const
{
    return m_Registry.count(name) > 0;
}

cl_Minigame* cl_MinigameManager::GetMinigame(const std::string& name) const
{
    const auto it = m_Registry.find(name);
    return it == m_Registry.end() ? nullptr : it->second.get();
}

// Hiding does not pause the game: m_Active stays set, so updates and mouse input still reach it.
void cl_MinigameManager::HideMinigame()
{
    if (m_Active)
        m_Active->Hide();
}

void cl_MinigameManager::ShowMinigame()
{
    if (m_Active)
        m_Active->Show();
}

// Takes ownership and returns a plain pointer for further setup, or null when nothing was added.
// The first holder of a name wins: a duplicate is destroyed on return and the registered game
// stays untouched.
cl_Minigame* cl_MinigameManager::RegisterMinigame(const std::string& name, std::unique_ptr<cl_Minigame> minigame)
{
    if (!minigame)
        return nullptr;
    if (m_Registry.count(name)) {
        LOG_ERROR("A Minigame with the name '%s' is already registered.", name.c_str());
        return nullptr;
    }
    // Fetched before the move, which leaves minigame empty; the object itself stays at the same
    // address.
    cl_Minigame* registered = minigame.get();
    m_Registry[name] = std::move(minigame);
    return registered;
}

// Returns null for an unknown type as well as for a name already taken; only the second case is
// logged.
cl_Minigame* cl_MinigameManager::AddNewMinigameByType(const std::string& name, const std::string& type)
{
    for (const st_MinigameType& entry : Types()) {
        if (type != entry.type)
            continue;
        return RegisterMinigame(name, entry.make());
    }
    return nullptr;
}

// A known name is unloaded and filled again in place, so pointers to it stay valid and its "type"
// attribute is not read. A new name needs a type from the table, otherwise the element is skipped.
// Reload passes change nothing.
void cl_MinigameManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload)
{
    if (reload || !element)
        return;
    const char* name = element->Attribute("name");
    if (!name)
        return;
    if (cl_Minigame* known = GetMinigame(name)) {
        known->Unload();
        known->FromXml(element);
        return;
    }
    const char* type = element->Attribute("type");
    if (!type)
        return;
    if (cl_Minigame* created = AddNewMinigameByType(name, type))
        created->FromXml(element);
}

void cl_MinigameManager::FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots)
{
    if (m_Active)
        m_Active->FillHotSpots(hotSpots);
}

void cl_MinigameManager::MouseMoved(float x, float y)
{
    if (m_Active)
        m_Active->MouseMoved(x, y);
}

void cl_MinigameManager::MouseDown(float x, float y, int button)
{
    if (m_Active)
        m_Active->MouseDown(x, y, button);
}
