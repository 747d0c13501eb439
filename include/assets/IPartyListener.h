#pragma once
#include <string>

// Hears every change of the party (the party portraits).
class IPartyListener {
public:
    virtual void PartyMemberAdded(const std::string& characterId) = 0;
    virtual void PartyMemberRemoved(const std::string& characterId) = 0;
    virtual void PartyChanged() = 0;

protected:
    ~IPartyListener() = default;
};
