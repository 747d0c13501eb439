#pragma once
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/ActionTrigger.h"
#include "assets/FlowSeqActions.h"
#include "assets/ISequenceHost.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "pools/PoolsTestSupport.h"

// Stands in for the sequence player and the rest of the game around sequences.
class RecordingHost : public ISequenceHost {
public:
    RecordingHost() { cl_Seam<ISequenceHost>::Install(this); }
    ~RecordingHost() { cl_Seam<ISequenceHost>::Uninstall(this); }
    // Back on top of the seam, over a sequence player made after it.
    void Shadow() { cl_Seam<ISequenceHost>::Install(this); }
    void SequenceDone(cl_SequenceAsset* sequence) override { calls.push_back("done:" + sequence->GetId()); }
    void SequenceLocked(cl_SequenceAsset* sequence) override { calls.push_back("locked:" + sequence->GetId()); }
    void AddIdleBlock(cl_Character*) override { calls.push_back("idleblock"); }
    void RemoveIdleBlock(cl_Character*) override { calls.push_back("idlefree"); }
    void RemoveHudText(const std::string& key) override { calls.push_back("removetext:" + key); }
    cl_Character* GetCharacter(const std::string&) override { return nullptr; }
    std::string Calls() const
    {
        std::string all;
        for (const std::string& call : calls)
            all += call + ";";
        return all;
    }
    std::vector<std::string> calls;
};

// Writes what every action it is attached to reports: "id:act", "id:start",
// "id:done1", "id:abort1" (the number is the flag), separated by blanks.
class TraceListener : public IActionListener {
public:
    void OnActivated(cl_SeqAction* action) override { Add(action, "act"); }
    void OnStarted(cl_SeqAction* action) override { Add(action, "start"); }
    void OnDone(cl_SeqAction* action, bool success) override { Add(action, success ? "done1" : "done0"); }
    void OnAborted(cl_SeqAction* action, bool skipped) override { Add(action, skipped ? "abort1" : "abort0"); }
    void Attach(cl_SequenceAsset* sequence)
    {
        for (cl_SeqAction* action : sequence->GetActions())
            action->AddListener(this);
    }
    // Only the starts, in order: "A B C".
    std::string Starts() const { return Filter(":start"); }
    std::string Filter(const std::string& what) const
    {
        std::string result;
        for (const std::string& entry : entries) {
            const size_t at = entry.find(what);
            if (at != std::string::npos && at + what.size() == entry.size())
                result += (result.empty() ? "" : " ") + entry.substr(0, at);
        }
        return result;
    }
    std::string All() const
    {
        std::string result;
        for (const std::string& entry : entries)
            result += (result.empty() ? "" : " ") + entry;
        return result;
    }
    std::vector<std::string> entries;

private:
    void Add(cl_SeqAction* action, const char* what) { entries.push_back(action->GetId() + ":" + what); }
};

// A state chart that writes what its asset hears of sequences into the Lua global "trace".
inline const char* SequenceCallerChart()
{
    return R"(<scxml initialstate="idle"><state id="idle">
  <transition event="sequence.Done" target="idle"><script>trace = trace .. 'done(' .. tostring(eventdata) .. ');'</script></transition>
  <transition event="sequence.Abort" target="idle"><script>trace = trace .. 'abort;'</script></transition>
  <transition event="use" target="idle"><script>trace = trace .. this .. ':use(' .. tostring(eventdata) .. ');'</script></transition>
  <transition event="look" target="idle"><script>trace = trace .. this .. ':look(' .. tostring(eventdata) .. ');'</script></transition>
</state></scxml>)";
}

// Scripts, state charts, the pools with a caller asset "caller" (a task) and two
// items "lamp" and "key", and a recording host.
class SequenceWorld {
public:
    SequenceWorld()
    {
        world.WriteChapter("caller.scxml", SequenceCallerChart());
        world.WriteChapter("tasks.xml", R"(<assetpool>
  <asset id="caller"><logic statechart="caller.scxml"/></asset>
</assetpool>)");
        world.WriteChapter("items.xml", R"(<assetpool>
  <asset id="lamp"><logic statechart="caller.scxml"/></asset>
  <asset id="key"/>
</assetpool>)");
        world.LoadChapter();
        world.StartGame("<gamestate/>");
        world.ClearTrace();
    }

    cl_AssetLogic* Caller() { return world.pools.GetAsset("caller")->GetLogic(); }
    cl_ItemAsset* Item(const std::string& id) { return world.pools.GetItemOrCharacter(id); }

    // A sequence read from the inner XML of an "asset" element.
    std::unique_ptr<cl_SequenceAsset> Read(const std::string& inner, const std::string& id = "seq")
    {
        TiXmlDocument document;
        ParseXml(document, "<asset id=\"" + id + "\">" + inner + "</asset>", "test sequence");
        std::unique_ptr<cl_SequenceAsset> sequence(
            static_cast<cl_SequenceAsset*>(pool.CreateAsset(document.RootElement())));
        trace.Attach(sequence.get());
        return sequence;
    }

    std::string Trace() { return world.Trace(); }
    bool LuaIs(const std::string& expression)
    {
        return cl_SeqAction::IsConditionMet(expression);
    }

    PoolsWorld world;
    RecordingHost host;
    cl_SequencePool pool;
    TraceListener trace;
};
