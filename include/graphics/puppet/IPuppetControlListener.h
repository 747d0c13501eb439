#pragma once

class cl_PuppetControl;

// What a control reports to its owner (values as passed to the listener).
enum en_PuppetControlResult : int {
    PUPPETCONTROL_ACTIVATED = 0,
    PUPPETCONTROL_SUCCEEDED = 1,
    PUPPETCONTROL_FAILED = 2,
    PUPPETCONTROL_STARTED = 3,
    PUPPETCONTROL_CANCELLED = 4,
    PUPPETCONTROL_DEACTIVATED = 5,
    PUPPETCONTROL_LISTENER_DETACHED = 6,
};

class IPuppetControlListener {
public:
    virtual ~IPuppetControlListener() = default;
    virtual void OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result) = 0;
};
