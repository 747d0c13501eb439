#pragma once
#include <functional>
#include <map>
#include <string>
#include "GUI/IMinigameInput.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"

class cl_Minigame;
class cl_AssetLogic;

// Owner of the minigames; runs at most one at a time.
class cl_MinigameManager : public ISingleton<cl_MinigameManager>, public IRuvodataParser, public IMinigameInput {
public:
    cl_MinigameManager();
    virtual ~cl_MinigameManager();

    // Makes a minigame kind known under a name; started minigames are made by it.
    void RegisterMinigame(const std::string& name, std::function<cl_Minigame*()> factory);
    bool HasMinigame(const std::string& name) const;
    bool IsGameActive() const override { return m_Active != nullptr; }
    cl_Minigame* GetActiveGame() const { return m_Active; }
    void StartMinigame(const std::string& name, cl_AssetLogic* caller);
    void StopMinigame();
    void ShowMinigame();
    void HideMinigame();

    // ---- IMinigameInput: handed on to the running minigame ----
    void FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots) override;
    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override;

    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;

private:
    // Minigames declared by the game data: name -> resource group it came from.
    std::map<std::string, std::string> m_Declared;
    std::map<std::string, std::function<cl_Minigame*()>> m_Factories;
    cl_Minigame* m_Active = nullptr;
};
