#pragma once
// The world the sequence player and the dialogue system play in: clock, scripts, state charts,
// game state and pools from a chapter on disk, the real game components (which own the player
// and the dialogues), a character manager without a scene, and the avatar "char_hero".
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "assets/IActionListener.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TopicAsset.h"
#include "common/XmlParse.h"
#include "gamecomponents/cl_GameComponents.h"
#include "assets/IDialogSystemListener.h"
#include "gamecomponents/sequenceplayer/ISequencePlayerListener.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "pools/PoolsTestSupport.h"

// Every event a test asset hears of sequences and dialogues, written into the Lua global
// "trace" as "<asset>:<event>;".
inline const char* GameEventChart()
{
    return R"(<scxml initialstate="idle"><state id="idle">
  <transition event="sequence.Done" target="idle"><script>trace = trace .. this .. ':done;'</script></transition>
  <transition event="sequence.Abort" target="idle"><script>trace = trace .. this .. ':abort;'</script></transition>
  <transition event="topic.Enter" target="idle"><script>trace = trace .. this .. ':enter;'</script></transition>
  <transition event="topic.Exit" target="idle"><script>trace = trace .. this .. ':exit;'</script></transition>
  <transition event="character.DialogExit" target="idle"><script>trace = trace .. this .. ':dialogexit;'</script></transition>
  <transition event="choosen" target="idle"><script>trace = trace .. this .. ':choosen;'</script></transition>
  <transition event="yes" target="idle"><script>trace = trace .. this .. ':yes;'</script></transition>
  <transition event="no" target="idle"><script>trace = trace .. this .. ':no;'</script></transition>
  <transition event="maybe" target="idle"><script>trace = trace .. this .. ':maybe;'</script></transition>
</state></scxml>)";
}

// One line of what happened, in order: the player's notifications ("started:A@-1",
// "locked:A", "aborted:A", "done:A"), the dialogue's ("dialogstart", "dialogchanged",
// "dialogexit", "querystarted", "querychosen") and the activations of the actions of attached
// sequences ("act:<action id>"), which show when a sequence really started.
class EventLog : public ISequencePlayerListener, public IDialogSystemListener, public IActionListener {
public:
    void OnSequenceStarted(cl_SequenceAsset* sequence, int channel) override
    {
        Add("started:" + sequence->GetId() + "@" + std::to_string(channel));
    }
    void OnSequenceLocked(cl_SequenceAsset* sequence) override { Add("locked:" + sequence->GetId()); }
    void OnSequenceAborted(cl_SequenceAsset* sequence) override { Add("aborted:" + sequence->GetId()); }
    void OnSeqeuenceDone(cl_SequenceAsset* sequence) override { Add("done:" + sequence->GetId()); }

    void OnQueryChoiceStarted() override { Add("querystarted"); }
    void OnQueryChoosen() override { Add("querychosen"); }
    void OnDialogStart() override { Add("dialogstart"); }
    void OnDialogExit() override { Add("dialogexit"); }
    void OnDialogChanged() override { Add("dialogchanged"); }

    void OnActivated(cl_SeqAction* action) override { Add("act:" + action->GetId()); }
    void OnStarted(cl_SeqAction*) override {}
    void OnDone(cl_SeqAction*, bool) override {}
    void OnAborted(cl_SeqAction*, bool) override {}

    void Attach(cl_SequenceAsset* sequence)
    {
        for (cl_SeqAction* action : sequence->GetActions())
            if (!action->HasListener(this))
                action->AddListener(this);
    }
    void Detach(cl_SequenceAsset* sequence)
    {
        for (cl_SeqAction* action : sequence->GetActions())
            action->RemoveListener(this);
    }
    // The lines so far, joined with blanks, and forgotten.
    std::string Take()
    {
        std::string all;
        for (const std::string& entry : entries)
            all += (all.empty() ? "" : " ") + entry;
        entries.clear();
        return all;
    }
    std::vector<std::string> entries;

private:
    void Add(const std::string& entry) { entries.push_back(entry); }
};

// The chapter is written by the test (sequences, items, topics, characters ...) before Start.
class GameComponentsWorld {
public:
    GameComponentsWorld() { pools.WriteChapter("events.scxml", GameEventChart()); }
    ~GameComponentsWorld()
    {
        for (cl_SequenceAsset* sequence : attached)
            log.Detach(sequence);
        if (components) {
            components->GetSequencePlayer()->UnregisterListener(&log);
            components->GetDialogSystem()->RemoveListener(&log);
            components->SetAvatar(nullptr);
        }
        components.reset();
        characters.reset();
    }

    // Loads the chapter, starts the game from the game state, makes the game components with
    // "char_hero" as the avatar, and loads the given characters (defined without a scene).
    void Start(const std::string& gamestate, const std::vector<std::string>& loadedCharacters = {})
    {
        pools.LoadChapter();
        pools.StartGame(gamestate);
        characters = std::make_unique<cl_CharacterManager>();
        for (const std::string& id : loadedCharacters) {
            TiXmlDocument definition;
            ParseXml(definition, "<character assetref=\"" + id + "\"/>", "character definition");
            characters->LoadFromXml(definition.RootElement(), "chapter", false);
            characters->LoadCharacter(id);
        }
        components = std::make_unique<cl_GameComponents>();
        components->SetAvatar(&hero);
        Player()->RegisterListener(&log);
        Dialogs()->AddListener(&log);
        pools.ClearTrace();
        pools.log.lines.clear();
    }

    cl_SequencePlayer* Player() { return components->GetSequencePlayer(); }
    cl_DialogSystem* Dialogs() { return components->GetDialogSystem(); }
    // A sequence of the pool, whose actions now report to the log.
    cl_SequenceAsset* Sequence(const std::string& id)
    {
        cl_SequenceAsset* sequence = pools.pools.GetSequencePool()->GetSequenceAsset(id);
        if (sequence) {
            log.Attach(sequence);
            attached.push_back(sequence);
        }
        return sequence;
    }
    cl_ItemAsset* Item(const std::string& id) { return pools.pools.GetItemOrCharacter(id); }
    cl_CharacterAsset* Character(const std::string& id)
    {
        return dynamic_cast<cl_CharacterAsset*>(pools.pools.GetItemOrCharacter(id));
    }
    cl_TopicAsset* Topic(const std::string& id) { return pools.pools.GetTopicPool()->GetTopicAsset(id); }
    cl_AssetLogic* Logic(const std::string& id)
    {
        cl_Asset* asset = pools.pools.GetAsset(id);
        return asset ? asset->GetLogic() : nullptr;
    }
    cl_Character* Loaded(const std::string& id) { return characters->GetCharacter(id); }
    // The events the test assets heard, and forgotten.
    std::string Heard()
    {
        const std::string heard = pools.Trace();
        pools.ClearTrace();
        return heard;
    }
    // The queue of a channel as "A B C"; "-" when the channel does not exist.
    std::string Queue(int channel)
    {
        const std::deque<cl_SequenceAsset*>* queue = Player()->GetQueue(channel);
        if (!queue)
            return "-";
        std::string ids;
        for (cl_SequenceAsset* sequence : *queue)
            ids += (ids.empty() ? "" : " ") + sequence->GetId();
        return ids;
    }
    // Frames of the game clock.
    void Frames(int count, float seconds)
    {
        for (int i = 0; i < count; ++i)
            pools.clock.TriggerUpdates(seconds);
    }
    // Event notes ("flag 32") logged, one a line.
    std::string Events() const
    {
        std::string events;
        for (const auto& line : pools.log.lines)
            if (line.second == LOGTYPE_EVENT)
                events += line.first + "\n";
        return events;
    }

    PoolsWorld pools;
    std::unique_ptr<cl_CharacterManager> characters;
    cl_Character hero{nullptr, "char_hero"};
    std::unique_ptr<cl_GameComponents> components;
    EventLog log;
    std::vector<cl_SequenceAsset*> attached;
};
