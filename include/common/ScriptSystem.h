#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "common/Argument.h"
#include "common/CommandDistributor.h"
#include "common/Interfaces/ISingleton.h"

struct lua_State;
class TiXmlElement;
class cl_Command;
class ICommandReceiver;

// The engine's script interface and its only command distributor. Hides Lua
// from its users; cl_LuaScriptSystem is the implementation.
class cl_ScriptSystem : public ISingleton<cl_ScriptSystem>, public cl_CommandDistributor {
public:
    virtual ~cl_ScriptSystem() = default;

    // Runs the text and appends its results last-to-first (a script returning
    // a, b yields b at index 0). False on a Lua error or an unconvertible result.
    virtual bool ExecuteString(const std::string& script, cl_ArgList& results) = 0;
    // Runs the text and drops its results.
    virtual bool ExecuteString(const std::string& script) = 0;
    // _globals.difficulty as int; 0 when it cannot be read.
    virtual int GetDifficulty() = 0;
    virtual bool GetGlobal(const std::string& name, cl_Argument& value) = 0;
    // A nil or pointer argument leaves the global unchanged and returns false.
    virtual bool SetGlobal(const std::string& name, const cl_Argument& value) = 0;
    // Appends the _globals element to parent / rebuilds _globals from parent.
    virtual void GlobalsToXml(TiXmlElement* parent) = 0;
    virtual void GlobalsFromXml(TiXmlElement* parent) = 0;

    // Pointer forms: a null list drops the results, a null argument fails.
    bool ExecuteString(const std::string& script, cl_ArgList* results)
    {
        return results ? ExecuteString(script, *results) : ExecuteString(script);
    }
    bool GetGlobal(const std::string& name, cl_Argument* value) { return value && GetGlobal(name, *value); }
    bool SetGlobal(const std::string& name, const cl_Argument* value) { return value && SetGlobal(name, *value); }
};

// One Lua 5.1 state with the standard libraries and the script functions
// "sendcmd", "execute" and "testfunc".
class cl_LuaScriptSystem : public cl_ScriptSystem {
public:
    cl_LuaScriptSystem();
    virtual ~cl_LuaScriptSystem();

    // The one instance, typed as the Lua implementation (null when none exists).
    static cl_LuaScriptSystem* GetSingleton();

    bool Start();
    bool Stop();
    lua_State* GetLuaVM() const { return m_L; }

    // Loads and runs a Lua file; a missing file or a Lua error is logged and
    // gives false.
    bool LoadLuaFile(const std::string& path);

    using cl_ScriptSystem::ExecuteString;
    using cl_ScriptSystem::GetGlobal;
    using cl_ScriptSystem::SetGlobal;
    bool ExecuteString(const std::string& script, cl_ArgList& results) override;
    bool ExecuteString(const std::string& script) override;
    // Runs a chunk under its own name (used in Lua's error messages, e.g.
    // "=door.scxml"); results as for ExecuteString, or dropped when null.
    bool ExecuteChunk(const std::string& script, const std::string& chunkName, cl_ArgList* results);

    // Runs "return " followed by the expression, as ExecuteString with a result list would, and
    // gives the first bool of that list (the results last first); false when there is none.
    // Each distinct expression is compiled once.
    bool EvaluateFirstBool(const std::string& expression, bool& value);

    int GetDifficulty() override;
    bool GetGlobal(const std::string& name, cl_Argument& value) override;
    bool SetGlobal(const std::string& name, const cl_Argument& value) override;
    void GlobalsToXml(TiXmlElement* parent) override;
    void GlobalsFromXml(TiXmlElement* parent) override;

private:
    // Compiled chunks kept in a registry table (reference ref) keyed by their text.
    struct st_ChunkCache {
        int ref = -2;  // LUA_NOREF
        int count = 0;
    };

    // Push the compiled chunk of the text (kept from an earlier run when possible); log and
    // push nothing when it does not compile.
    bool PushCompiledChunk(const std::string& script, const std::string& chunkName);
    bool PushCachedChunk(st_ChunkCache& cache, const char* prefix, const std::string& text);
    bool RunLoadedChunk(int baseTop, cl_ArgList* results);
    int SendCmdFromLua(lua_State* L, int argc, cl_Command& command);

    static int LuaSendCmd(lua_State* L);
    static int LuaExecute(lua_State* L);
    static int LuaTestFunc(lua_State* L);

    lua_State* m_L = nullptr;
    static const int kMaxCachedChunks = 4096;
    st_ChunkCache m_ChunkCache;       // scripts run by ExecuteString
    st_ChunkCache m_ExpressionCache;  // expressions of EvaluateFirstBool
    // In front of m_ExpressionCache: conditions are asked again and again through the same string
    // objects, so a slot chosen by the string's address keeps the text and a registry reference
    // to its compiled chunk; a hit costs a compare instead of making a Lua string of the text.
    struct st_ExpressionSlot {
        std::string text;
        int ref = -2;  // LUA_NOREF
    };
    static const int kExpressionSlots = 64;
    std::vector<st_ExpressionSlot> m_ExpressionSlots;
    bool PushExpressionChunk(const std::string& expression);
    // sendcmd keeps one command per nesting depth and uses it again, so a call
    // allocates nothing once its arguments have been seen at that depth.
    std::vector<std::unique_ptr<cl_Command>> m_SendCmdCommands;
    size_t m_SendCmdDepth = 0;
    // sendcmd's receivers by the address of their id's text. Lua keeps one string object per
    // text, and a slot holds a registry reference to its string, so while the slot lives no
    // other text can have that address: a hit costs a compare instead of a look-up by text. A
    // slot holds while the distributor's receiver generation is the one it was filled in.
    struct st_ReceiverSlot {
        const char* text = nullptr;
        int ref = -2;  // LUA_NOREF
        uint32_t generation = 0;
        ICommandReceiver* receiver = nullptr;
    };
    static const int kReceiverSlots = 64;
    st_ReceiverSlot m_ReceiverSlots[kReceiverSlots];
    // The receiver of the sendcmd whose receiver id is the string at stack index 1, text its
    // text; null, with GetCmdReceiver's warning, when none is.
    ICommandReceiver* FindSendCmdReceiver(lua_State* L, const char* text);
};
