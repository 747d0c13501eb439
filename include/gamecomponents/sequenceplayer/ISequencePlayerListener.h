#pragma once

class cl_SequenceAsset;

// Hears what the sequence player does with its channels.
class ISequencePlayerListener {
public:
    virtual void OnSequenceStarted(cl_SequenceAsset* sequence, int channel) = 0;
    virtual void OnSequenceLocked(cl_SequenceAsset* sequence) = 0;
    virtual void OnSequenceAborted(cl_SequenceAsset* sequence) = 0;
    // Spelled so: scripts and tools know the name.
    virtual void OnSeqeuenceDone(cl_SequenceAsset* sequence) = 0;

protected:
    ~ISequencePlayerListener() = default;
};
