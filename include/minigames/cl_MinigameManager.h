#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "GUI/IMinigameInput.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"
#include "gamecomponents/IMinigameControl.h"

class cl_Minigame;
class cl_AssetLogic;

// Owner of every minigame: the built-ins and those the game data's "minigame" elements
// define. Runs at most one at a time, on the clock group "minigame", which keeps running while
// the adventure's "default" group is stopped.
class cl_MinigameManager : public ISingleton<cl_MinigameManager>, public IGameTimeListener, public IRuvodataParser,
                           public IMinigameInput, public IMinigameControl {
public:
    cl_MinigameManager();
    virtual ~cl_MinigameManager();

    void Update(float seconds) override;
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override {}

    // Ends the running game, then starts the named one; a name nobody defined plays the
    // "default" game under that name.
    void StartMinigame(const std::string& name, cl_AssetLogic* caller) override;
    void StopMinigame() override;
    cl_Minigame* GetActiveGame() const { return m_Active; }
    bool IsGameActive() const override { return m_Active != nullptr; }
    bool HasMinigame(const std::string& name) const;
    cl_Minigame* GetMinigame(const std::string& name) const;
    void HideMinigame();
    void ShowMinigame();

    // Takes the game; a name that is taken already keeps its first game and this one is
    // destroyed (null is returned then).
    cl_Minigame* RegisterMinigame(const std::string& name, std::unique_ptr<cl_Minigame> minigame);
    // Makes and registers a game of a data type; null for a type nobody knows.
    cl_Minigame* AddNewMinigameByType(const std::string& name, const std::string& type);
    // The data types, in the order they are tested.
    static std::vector<std::string> GetTypeNames();

    // ---- IMinigameInput: handed on to the running minigame ----
    void FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots) override;
    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override;

private:
    // Clears the running game before ending it, so whatever its end starts is not undone.
    void EndActiveGame();

    std::map<std::string, std::unique_ptr<cl_Minigame>> m_Registry;
    cl_Minigame* m_Active = nullptr;
    cl_AssetLogic* m_Caller = nullptr;
    std::string m_ActiveName;
};
