#pragma once
#include <list>
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ISingleton.h"

class TiXmlElement;

// The whole mutable state of a running game as one XML tree.
class cl_GameState : public ISingleton<cl_GameState> {
public:
    cl_GameState();
    virtual ~cl_GameState();

    void RegisterListener(IGameStateListener* listener);
    void UnregisterListener(IGameStateListener* listener);

    std::string GetCurrentCharacterId() const { return m_CurrentCharacterId; }
    void SetCurrentCharacterId(const std::string& id) { m_CurrentCharacterId = id; }

private:
    std::list<IGameStateListener*> m_Listeners;
    std::string m_CurrentCharacterId;
};
