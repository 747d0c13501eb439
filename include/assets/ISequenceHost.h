#pragma once
#include <string>
#include "common/Seam.h"

class cl_Character;
class cl_SequenceAsset;

// What a running sequence needs from the game around it: the sequence player
// that hears its end and its lock, the avatar's idle block, the HUD and the
// character registry. Reached through cl_Seam<ISequenceHost>: the sequence player
// installs itself; without a host the sequences still run and these calls are skipped.
class ISequenceHost {
public:
    // The sequence finished; channels whose head it is advance.
    virtual void SequenceDone(cl_SequenceAsset* sequence) = 0;
    // The sequence left its interactive phase.
    virtual void SequenceLocked(cl_SequenceAsset* sequence) = 0;
    virtual void AddIdleBlock(cl_Character* character) = 0;
    virtual void RemoveIdleBlock(cl_Character* character) = 0;
    // Removes a HUD text by its key.
    virtual void RemoveHudText(const std::string& key) = 0;
    // The character with the id, or null.
    virtual cl_Character* GetCharacter(const std::string& id) = 0;

protected:
    ~ISequenceHost() = default;
};
