#pragma once
#include <string>
#include "common/SyncToken.h"

// How a long-running engine action (walk, turn, animation, ...) ended.
enum en_ActionResult : int {
    ACTIONRESULT_COMPLETED = 0,
    // Replaced by a newer action of the same actor, actor deactivated or
    // destroyed, or a focus replaced.
    ACTIONRESULT_INTERRUPTED = 1,
    ACTIONRESULT_FAILED = 2,
    ACTIONRESULT_STOPPED = 3,
};

// Starts a long-running action and hears how it ended.
class IActionInitiator {
public:
    virtual ~IActionInitiator() = default;
    virtual void OnDone(en_ActionResult result) = 0;
    virtual void OnStart() = 0;
    virtual st_SyncToken GetSyncToken() const = 0;
    virtual bool IsSyncRequired() const = 0;
    virtual void TimeOut(float seconds) = 0;
    virtual std::string GetName() = 0;
};

// Initiator without synchronisation unless it returns a token of its own.
class ISyncedActionInitiator : public IActionInitiator {
public:
    static const st_SyncToken NoSyncToken;

    st_SyncToken GetSyncToken() const override { return NoSyncToken; }
    bool IsSyncRequired() const override { return GetSyncToken().IsValid(); }
    std::string GetName() override { return "unknown"; }
};
