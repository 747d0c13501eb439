#include "common/Interfaces/ISingleton.h"
#include "common/ScriptSystem.h"
#include <cstdint>
#include <exception>
#include <lua.hpp>
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Logger.h"
#include "common/LuaArgumentConverter.h"
#include "common/LuaXmlConverter.h"
#include <tinyxml.h>

namespace {

cl_LuaScriptSystem* SystemFromUpvalue(lua_State* L)
{
    return static_cast<cl_LuaScriptSystem*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int LuaPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    LOG_ERROR("Unprotected Lua error: %s", message ? message : "(no message)");
    return 0;
}

} // namespace

cl_LuaScriptSystem::cl_LuaScriptSystem()
{
    Start();
}

cl_LuaScriptSystem::~cl_LuaScriptSystem()
{
    Stop();
}

cl_LuaScriptSystem* cl_LuaScriptSystem::GetSingleton()
{
    return dynamic_cast<cl_LuaScriptSystem*>(cl_ScriptSystem::GetSingleton());
}

bool cl_LuaScriptSystem::Start()
{
    if (m_L)
        return true;
    m_L = luaL_newstate();
    if (!m_L) {
        LOG_ERROR("Couldn't create the Lua state.");
        return false;
    }
    lua_atpanic(m_L, LuaPanic);
    luaL_openlibs(m_L);

    const struct {
        const char* name;
        lua_CFunction function;
    } functions[] = {{"sendcmd", LuaSendCmd}, {"execute", LuaExecute}, {"testfunc", LuaTestFunc}};
    for (const auto& f : functions) {
        lua_pushlightuserdata(m_L, this);
        lua_pushcclosure(m_L, f.function, 1);
        lua_setfield(m_L, LUA_GLOBALSINDEX, f.name);
    }
    return true;
}

bool cl_LuaScriptSystem::Stop()
{
    if (!m_L)
        return false;
    lua_close(m_L);
    m_L = nullptr;
    m_ChunkCache = st_ChunkCache();
    m_ExpressionCache = st_ChunkCache();
    m_ExpressionSlots.clear();  // their references went with the state
    for (st_ReceiverSlot& slot : m_ReceiverSlots)
        slot = st_ReceiverSlot();
    return true;
}

bool cl_LuaScriptSystem::LoadLuaFile(const std::string& path)
{
    if (!m_L)
        return false;
    int top = lua_gettop(m_L);
    if (luaL_loadfile(m_L, path.c_str()) != 0) {
        const char* message = lua_tostring(m_L, -1);
        LOG_ERROR("Couldn't load the Lua file '%s': %s", path.c_str(), message ? message : "");
        lua_settop(m_L, top);
        return false;
    }
    bool ok = RunLoadedChunk(top, nullptr);
    lua_settop(m_L, top);
    return ok;
}

bool cl_LuaScriptSystem::ExecuteString(const std::string& script, cl_ArgList& results)
{
    return ExecuteChunk(script, script, &results);
}

bool cl_LuaScriptSystem::ExecuteString(const std::string& script)
{
    return ExecuteChunk(script, script, nullptr);
}

bool cl_LuaScriptSystem::ExecuteChunk(const std::string& script, const std::string& chunkName, cl_ArgList* results)
{
    if (!m_L)
        return false;
    int top = lua_gettop(m_L);
    if (!PushCompiledChunk(script, chunkName))
        return false;
    return RunLoadedChunk(top, results);
}

// Conditions and scripts are short texts run again and again; each distinct text is compiled
// once and kept in a registry table keyed by the text. Texts that fail to compile are not kept,
// so their error is reported every time, as before.
bool cl_LuaScriptSystem::PushCompiledChunk(const std::string& script, const std::string& chunkName)
{
    // Only chunks named by their own text are kept: the name is part of the compiled function.
    if (&chunkName == &script || chunkName == script)
        return PushCachedChunk(m_ChunkCache, "", script);
    if (luaL_loadbuffer(m_L, script.data(), script.size(), chunkName.c_str()) != 0) {
        const char* message = lua_tostring(m_L, -1);
        LOG_ERROR("%s", message ? message : "Lua load error");
        lua_pop(m_L, 1);
        return false;
    }
    return true;
}

// Pushes the compiled chunk of prefix + text (named by that whole text), looked up in the cache
// under the text alone.
bool cl_LuaScriptSystem::PushCachedChunk(st_ChunkCache& cache, const char* prefix, const std::string& text)
{
    if (cache.ref == LUA_NOREF || cache.count >= kMaxCachedChunks) {
        // A game that builds texts on the fly must not grow the cache without end.
        if (cache.ref != LUA_NOREF)
            luaL_unref(m_L, LUA_REGISTRYINDEX, cache.ref);
        lua_newtable(m_L);
        cache.ref = luaL_ref(m_L, LUA_REGISTRYINDEX);
        cache.count = 0;
    }
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, cache.ref);
    lua_pushlstring(m_L, text.data(), text.size());
    lua_rawget(m_L, -2);
    if (lua_isfunction(m_L, -1)) {
        lua_remove(m_L, -2);
        // A fresh chunk runs in the globals; a script may have moved its own environment.
        lua_pushvalue(m_L, LUA_GLOBALSINDEX);
        lua_setfenv(m_L, -2);
        return true;
    }
    lua_pop(m_L, 2);

    const std::string script = *prefix ? prefix + text : text;
    if (luaL_loadbuffer(m_L, script.data(), script.size(), script.c_str()) != 0) {
        const char* message = lua_tostring(m_L, -1);
        LOG_ERROR("%s", message ? message : "Lua load error");
        lua_pop(m_L, 1);
        return false;
    }
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, cache.ref);
    lua_pushlstring(m_L, text.data(), text.size());
    lua_pushvalue(m_L, -3);
    lua_rawset(m_L, -3);
    lua_pop(m_L, 1);
    ++cache.count;
    return true;
}

bool cl_LuaScriptSystem::EvaluateFirstBool(const std::string& expression, bool& value)
{
    if (!m_L)
        return false;
    const int top = lua_gettop(m_L);
    if (!PushExpressionChunk(expression)) {
        lua_settop(m_L, top);
        return false;
    }
    if (lua_pcall(m_L, 0, LUA_MULTRET, 0) != 0) {
        const char* message = lua_tostring(m_L, -1);
        LOG_ERROR("%s", message ? message : "Lua error (no message)");
        lua_settop(m_L, top);
        return false;
    }
    // The results as ExecuteString lists them, last first, up to the first it cannot convert.
    bool found = false;
    const int count = lua_gettop(m_L) - top;
    for (int i = 1; i <= count; ++i) {
        const int index = top + count - i + 1;
        const int type = lua_type(m_L, index);
        if (type != LUA_TNUMBER && type != LUA_TBOOLEAN && type != LUA_TSTRING && type != LUA_TTABLE) {
            LOG_ERROR("Execute String failed. Couldn't handle result %i!", i);
            break;
        }
        if (!found && type == LUA_TBOOLEAN) {
            found = true;
            value = lua_toboolean(m_L, index) != 0;
        }
    }
    lua_settop(m_L, top);
    return found;
}

bool cl_LuaScriptSystem::PushExpressionChunk(const std::string& expression)
{
    if (m_ExpressionSlots.empty())
        m_ExpressionSlots.resize(kExpressionSlots);
    const uintptr_t address = reinterpret_cast<uintptr_t>(&expression);
    st_ExpressionSlot& slot = m_ExpressionSlots[(address >> 4 ^ address >> 10) % kExpressionSlots];
    if (slot.ref != LUA_NOREF && slot.text == expression) {
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, slot.ref);
        // A fresh chunk runs in the globals; a script may have moved its own environment.
        lua_pushvalue(m_L, LUA_GLOBALSINDEX);
        lua_setfenv(m_L, -2);
        return true;
    }
    if (!PushCachedChunk(m_ExpressionCache, "return ", expression))
        return false;
    if (slot.ref != LUA_NOREF)
        luaL_unref(m_L, LUA_REGISTRYINDEX, slot.ref);
    lua_pushvalue(m_L, -1);
    slot.ref = luaL_ref(m_L, LUA_REGISTRYINDEX);
    slot.text = expression;
    return true;
}

// Runs the chunk on top of the stack (above baseTop) in protected mode and
// collects its results, last first. Leaves the stack at baseTop.
bool cl_LuaScriptSystem::RunLoadedChunk(int baseTop, cl_ArgList* results)
{
    if (lua_pcall(m_L, 0, results ? LUA_MULTRET : 0, 0) != 0) {
        const char* message = lua_tostring(m_L, -1);
        LOG_ERROR("%s", message ? message : "Lua error (no message)");
        lua_settop(m_L, baseTop);
        return false;
    }
    bool ok = true;
    if (results) {
        int count = lua_gettop(m_L) - baseTop;
        for (int i = 1; i <= count; ++i) {
            cl_Argument* arg = results->Get(-1);
            if (!LuaArgumentConverter::LuaToArgument(m_L, -1, *arg)) {
                LOG_ERROR("Execute String failed. Couldn't handle result %i!", i);
                ok = false;
                break;
            }
            lua_pop(m_L, 1);
        }
    }
    lua_settop(m_L, baseTop);
    return ok;
}

int cl_LuaScriptSystem::GetDifficulty()
{
    cl_ArgList results;
    ExecuteString("return _globals.difficulty", results);
    if (results.GetCount() == 0)
        return 0;
    return results.Get(0)->GetInt();
}

bool cl_LuaScriptSystem::GetGlobal(const std::string& name, cl_Argument& value)
{
    if (!m_L)
        return false;
    int top = lua_gettop(m_L);
    // Raw access: a metatable on the globals must not raise errors here,
    // outside any protected call.
    lua_pushlstring(m_L, name.data(), name.size());
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    bool ok = LuaArgumentConverter::LuaToArgument(m_L, -1, value);
    if (!ok)
        LOG_ERROR("GetGlobal failed. Couldn't read the global '%s'!", name.c_str());
    lua_settop(m_L, top);
    return ok;
}

bool cl_LuaScriptSystem::SetGlobal(const std::string& name, const cl_Argument& value)
{
    if (!m_L)
        return false;
    int top = lua_gettop(m_L);
    lua_pushlstring(m_L, name.data(), name.size());
    if (!LuaArgumentConverter::ArgumentToLua(m_L, value)) {
        lua_settop(m_L, top);
        return false;
    }
    lua_rawset(m_L, LUA_GLOBALSINDEX);
    lua_settop(m_L, top);
    return true;
}

int cl_LuaScriptSystem::LuaSendCmd(lua_State* L)
{
    cl_LuaScriptSystem* system = SystemFromUpvalue(L);
    const int argc = lua_gettop(L);
    if (argc < 2) {
        LOG_ERROR("'sendcmd' failed. Not enough arguments!");
        lua_settop(L, 0);
        return 0;
    }
    // A receiver may run scripts that call sendcmd in turn: each depth has its own command.
    std::vector<std::unique_ptr<cl_Command>>& commands = system->m_SendCmdCommands;
    if (commands.size() <= system->m_SendCmdDepth)
        commands.emplace_back(new cl_Command);
    cl_Command& command = *commands[system->m_SendCmdDepth];
    ++system->m_SendCmdDepth;
    struct DepthGuard {
        size_t& depth;
        ~DepthGuard() { --depth; }
    } guard{system->m_SendCmdDepth};
    return system->SendCmdFromLua(L, argc, command);
}

int cl_LuaScriptSystem::SendCmdFromLua(lua_State* L, int argc, cl_Command& command)
{
    size_t idLength = 0;
    // The receiver id's length up to a zero byte is worked out only when it is looked up.
    const char* receiverId = lua_tolstring(L, 1, nullptr);
    const char* commandId = LuaArgumentConverter::ToText(L, 2, idLength);
    if (!receiverId || !commandId) {
        LOG_ERROR("'sendcmd' failed. Receiver id and command id must be strings!");
        lua_settop(L, 0);
        return 0;
    }
    command.SetId(commandId, idLength);
    command.GetOutArgs().Clear();
    // The in-arguments of the last call at this depth are overwritten, keeping their storage.
    cl_ArgList& in = command.GetInArgs();
    in.Truncate(argc - 2);
    for (int i = 3; i <= argc; ++i) {
        cl_Argument* arg = i - 3 < in.GetCount() ? in.Get(i - 3) : in.Get(-1);
        if (!LuaArgumentConverter::LuaToArgument(L, i, *arg)) {
            LOG_ERROR("'sendcmd' failed. Couldn't handle argument %i!", i);
            lua_settop(L, 0);
            return 0;
        }
    }
    // Found while the id is still on the stack; an unknown id gives its warning and no results.
    ICommandReceiver* receiver = FindSendCmdReceiver(L, receiverId);
    lua_settop(L, 0);
    if (!receiver)
        return 0;

    // A receiver may run scripts in turn; our arguments are off the stack.
    try {
        receiver->ExecuteCmd(&command);
    } catch (const std::exception& e) {
        LOG_ERROR("'sendcmd' failed. Receiver '%s' threw on '%s': %s", ResolveCmdReceiverId(receiver).c_str(),
                  command.GetId().c_str(), e.what());
        return 0;
    } catch (...) {
        LOG_ERROR("'sendcmd' failed. Receiver '%s' threw on '%s'.", ResolveCmdReceiverId(receiver).c_str(),
                  command.GetId().c_str());
        return 0;
    }

    const int base = lua_gettop(L);
    const int outCount = command.GetOutArgs().GetCount();
    for (int i = 0; i < outCount; ++i) {
        if (!LuaArgumentConverter::ArgumentToLua(L, *command.GetOutArg(i))) {
            LOG_ERROR("'sendcmd' failed. Couldn't return value %i!", i + 1);
            lua_settop(L, base);
            command.GetOutArgs().Clear();
            return 0;
        }
    }
    // Results may be large tables: they are not kept until the next call.
    command.GetOutArgs().Clear();
    return outCount;
}

ICommandReceiver* cl_LuaScriptSystem::FindSendCmdReceiver(lua_State* L, const char* text)
{
    // Lua's strings sit 16 bytes apart at the least; higher bits mixed in spread those of one
    // allocation run.
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    st_ReceiverSlot& slot = m_ReceiverSlots[((address >> 4) ^ (address >> 10)) % kReceiverSlots];
    if (slot.text == text && slot.generation == GetReceiverGeneration())
        return slot.receiver;
    size_t textLength = 0;
    LuaArgumentConverter::ToText(L, 1, textLength);
    ICommandReceiver* receiver = GetCmdReceiver(std::string_view(text, textLength));
    if (!receiver)
        return nullptr;  // not kept: an unknown id warns every time
    // The slot's old string may go now; this one stays while the slot holds it.
    luaL_unref(L, LUA_REGISTRYINDEX, slot.ref);
    lua_pushvalue(L, 1);
    slot.ref = luaL_ref(L, LUA_REGISTRYINDEX);
    slot.text = text;
    slot.generation = GetReceiverGeneration();
    slot.receiver = receiver;
    return receiver;
}

int cl_LuaScriptSystem::LuaExecute(lua_State* L)
{
    cl_LuaScriptSystem* system = SystemFromUpvalue(L);
    if (lua_gettop(L) != 1) {
        LOG_ERROR("'execute' failed. Wrong number of arguments!");
        return 0;
    }
    if (!lua_isstring(L, 1)) {
        LOG_ERROR("'execute' failed. The argument is not a script text!");
        return 0;
    }
    std::string script = lua_tostring(L, 1);
    lua_settop(L, 0);
    system->ExecuteString(script);
    return 0;
}

int cl_LuaScriptSystem::LuaTestFunc(lua_State* L)
{
    LOG_INFO("testfunc called from lua!");
    return 0;
}

void cl_LuaScriptSystem::GlobalsToXml(TiXmlElement* parent)
{
    if (!m_L || !parent)
        return;
    int top = lua_gettop(m_L);
    lua_pushliteral(m_L, "_globals");
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    LuaXmlConverter::WriteTableToXml(m_L, -1, "_globals", parent);
    lua_pop(m_L, 1);
    if (lua_gettop(m_L) != top) {
        LOG_ERROR("Stack inconsistency: %i", lua_gettop(m_L) - top);
        lua_settop(m_L, top);
    }
}

void cl_LuaScriptSystem::GlobalsFromXml(TiXmlElement* parent)
{
    if (!m_L)
        return;
    int top = lua_gettop(m_L);
    lua_pushliteral(m_L, "_globals");
    lua_newtable(m_L);
    TiXmlElement* saved = parent ? parent->FirstChildElement("_globals") : nullptr;
    if (saved)
        LuaXmlConverter::ParseTableFromXml(m_L, saved);
    lua_rawset(m_L, LUA_GLOBALSINDEX);
    if (lua_gettop(m_L) != top) {
        LOG_ERROR("Stack inconsistency: %i", lua_gettop(m_L) - top);
        lua_settop(m_L, top);
    }
}
