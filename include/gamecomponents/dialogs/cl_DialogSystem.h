#pragma once
#include <list>
#include <map>
#include <string>
#include <vector>
#include "common/cl_ListenerList.h"
#include "assets/IDialogSystemListener.h"
#include "gamecomponents/sequenceplayer/ISequencePlayerListener.h"

class cl_AssetLogic;
class cl_CharacterAsset;
class cl_SequencePlayer;
class cl_TextAsset;
class cl_TopicAsset;

// Topic dialogues with one partner and free choice queries asked by scripts.
class cl_DialogSystem : public ISequencePlayerListener {
public:
    // Registers with the player, which must outlive it.
    explicit cl_DialogSystem(cl_SequencePlayer* player);
    virtual ~cl_DialogSystem();

    void AddListener(IDialogSystemListener* listener);
    // Removes the first registration only.
    void RemoveListener(IDialogSystemListener* listener);

    bool IsDialogActive() const;
    bool HasTopics(cl_CharacterAsset* character);

    void StartDialog(cl_CharacterAsset* partner, cl_TopicAsset* topic);
    void StartSubDialog(cl_TopicAsset* topic);
    void ChooseTopic(cl_TopicAsset* topic);
    void ExitDialog();
    void AutoChooseExit();
    void ChooseByIndex(int index);
    void PlayTopicSequence(cl_TopicAsset* topic);

    void QueryChoice(cl_AssetLogic* logic);
    void AddChoice(const std::string& choiceId, cl_TextAsset* text);
    void ClearChoices();
    void ChooseChoice(const std::string& choiceId);

    // Ends any dialogue and query at once, without events to logics.
    void ExitAll();
    // The texts to show, in offer order.
    void GetChoiceStrings(std::list<std::string>& strings);
    // One idle block on the partner's loaded character and on the avatar; UnBlockIdles gives
    // back the blocks of the latest BlockIdles still held, also after the partner was cleared.
    void BlockIdles();
    void UnBlockIdles();

    cl_CharacterAsset* GetPartner() const { return m_Partner; }
    cl_TopicAsset* GetCurrentTopic() const { return m_CurrentTopic; }
    const std::vector<cl_TopicAsset*>& GetTopics() const { return m_Topics; }
    bool IsQueryActive() const { return m_QueryActive; }

    // ---- ISequencePlayerListener ----
    void OnSequenceStarted(cl_SequenceAsset*, int) override {}
    void OnSequenceLocked(cl_SequenceAsset*) override {}
    void OnSequenceAborted(cl_SequenceAsset* sequence) override;
    void OnSeqeuenceDone(cl_SequenceAsset* sequence) override;

private:
    // The idle blocks one BlockIdles took.
    struct st_IdleBlocks {
        std::string partnerId;
        bool avatar = false;
    };

    // The root level was left: the marks, the message and the listeners.
    void AnnounceExit();
    // The awaited sequence stands in a queue of the player, running or waiting.
    bool IsAwaitedSequencePending() const;
    // The left dialogue is over: the avatar looks away, the idle blocks are released.
    void FinishExit();

    cl_SequencePlayer* m_Player;
    cl_ListenerList<IDialogSystemListener> m_Listeners;
    std::map<std::string, std::string> m_Choices;
    std::vector<cl_TopicAsset*> m_Topics;
    cl_CharacterAsset* m_Partner = nullptr;
    cl_AssetLogic* m_QueryLogic = nullptr;
    cl_TopicAsset* m_CurrentTopic = nullptr;
    bool m_QueryActive = false;
    bool m_TopicsRefreshed = false;
    bool m_ExitPending = false;
    bool m_UnfocusPending = false;
    cl_SequenceAsset* m_AwaitedSequence = nullptr;
    // How deeply topic levels are being opened within one another right now.
    int m_Levels = 0;
    // Released newest first; a query never runs beside a talk.
    std::vector<st_IdleBlocks> m_HeldIdleBlocks;
};
