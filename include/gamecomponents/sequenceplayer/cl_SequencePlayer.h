#pragma once
#include <deque>
#include <map>
#include <string>
#include "assets/ISequenceHost.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/cl_ListenerList.h"
#include "gamecomponents/sequenceplayer/ISequencePlayerListener.h"

class TiXmlElement;
class cl_AssetLogic;
class cl_ItemAsset;
class cl_SequenceAsset;

// Runs sequences on numbered channels, each a FIFO queue whose head runs. Channel -1 is the
// foreground: a head there that is not interactive blocks the player. It is the running game's
// ISequenceHost for as long as it lives.
class cl_SequencePlayer : public IGameTimeListener, public ISequenceHost {
public:
    static const int FOREGROUND_CHANNEL = -1;

    cl_SequencePlayer();
    virtual ~cl_SequencePlayer();

    void RegisterListener(ISequencePlayerListener* listener);
    // Removes every registration of the listener.
    void UnregisterListener(ISequencePlayerListener* listener);

    // Plays now, replacing what the channel holds (the same sequence running is left alone).
    void PlaySequence(cl_SequenceAsset* sequence, int channel, bool interactive);
    // Queues behind what the channel holds; an empty channel plays at once.
    void EnqueueSequence(cl_SequenceAsset* sequence, int channel, bool interactive);
    void CheckQueue(int channel);
    void AbortSequence(int channel);
    void AbortSequence(cl_SequenceAsset* sequence);
    void AbortSequenceNextUpdate(int channel);

    // ---- ISequenceHost: what running sequences report ----
    void SequenceDone(cl_SequenceAsset* sequence) override;
    void SequenceLocked(cl_SequenceAsset* sequence) override;
    void AddIdleBlock(cl_Character* character) override;
    void RemoveIdleBlock(cl_Character* character) override;
    void RemoveHudText(const std::string& key) override;
    cl_Character* GetCharacter(const std::string& id) override;

    bool MayInteract();
    bool IsSequenceActive();
    void Skip();
    void SkipAll();
    // The caller logic of the channel's head; null when there is none.
    cl_AssetLogic* GetSequenceCaller(int channel);
    // Aborts and drops everything; the channels disappear.
    void Reset();
    void Update(float dt) override;

    bool CheckInteractionFlags(cl_ItemAsset* item);
    void VisualizeInteraction(cl_ItemAsset* item, cl_ItemAsset* usedItem);
    void VisualizeExamineInteraction(cl_ItemAsset* item);

    // Debug views.
    void CurrentStateToXml(TiXmlElement* element);
    void AddActiveSeqToList(TiXmlElement* element);

    // The channel's queue, head first; null when the channel does not exist.
    const std::deque<cl_SequenceAsset*>* GetQueue(int channel) const;
    // Whether the sequence stands in any channel's queue, running or waiting.
    bool IsQueued(const cl_SequenceAsset* sequence) const;

private:
    struct st_Channel {
        std::deque<cl_SequenceAsset*> queue;
        // The head was started here; a head moved up by an abort has not been.
        bool headStarted = false;
    };
    // The sequence being started by a check, whose end that check takes up itself.
    struct st_Starting {
        cl_SequenceAsset* sequence = nullptr;
        int channel = 0;
    };

    st_Channel& Channel(int channel);
    st_Channel* FindChannel(int channel);
    cl_SequenceAsset* Head(int channel) const;
    // Removes the first entry of the sequence from the channel's queue.
    void Remove(int channel, cl_SequenceAsset* sequence);
    void StartHead(int channel, cl_SequenceAsset* sequence);
    template <class F>
    void ForEachChannelHeadedBy(cl_SequenceAsset* sequence, bool startedOnly, F&& act);
    void AddRunningSequences(TiXmlElement* element, bool withState);

    std::map<int, st_Channel> m_Channels;
    cl_ListenerList<ISequencePlayerListener> m_Listeners;
    st_Starting m_Starting;
};
