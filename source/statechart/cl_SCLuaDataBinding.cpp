/*
 * Runs the conditions and scripts of state charts in the script system, while the globals "this"
 * and "eventdata" stand for the instance and the event's data. ScopedContext binds these globals
 * in its constructor and puts the old values back in its destructor, so a script runs inside the
 * lifetime of one such object. It works directly on the Lua stack if the script system is the Lua
 * one and has a VM, and through cl_Argument values otherwise. Saving and loading a game moves the
 * script globals to and from XML.
 */
#include "statechart/cl_SCLuaDataBinding.h"
#include <lua.hpp>
#include <tinyxml.h>
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/LuaArgumentConverter.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_ScriptAction.h"

namespace {
const char* const kThis = "this";
const char* const kEventData = "eventdata";

// The singleton is looked up at each use, so callers must handle null; the error is already logged
// by then.
cl_ScriptSystem* Scripts()
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    if (!scripts)
        LOG_ERROR("No script system: state-chart scripts and conditions cannot run.");
    return scripts;
}

// What the script system reads as a value; nil, functions, userdata and threads it cannot read.
bool IsReadable(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNUMBER:
    case LUA_TBOOLEAN:
    case LUA_TSTRING:
    case LUA_TTABLE:
        return true;
    default:
        return false;
    }
}

void LogUnreadable(const char* name)
{
    LOG_ERROR("GetGlobal failed. Couldn't read the global '%s'!", name);
}

}  // namespace

// Scopes may nest when a script triggers another one: the inner scope saves the outer "this" and
// restores it before the outer script goes on. This works only if they end in reverse order, as
// local variables do.
class cl_SCLuaDataBinding::ScopedContext {
public:
    // Without bindEventData "eventdata" is neither set nor restored.
    ScopedContext(cl_ScriptSystem* scripts, const std::string& instanceId, void* data, bool bindEventData)
        : m_Scripts(scripts), m_BindEventData(bindEventData)
    {
        m_Lua = dynamic_cast<cl_LuaScriptSystem*>(scripts);
        m_L = m_Lua ? m_Lua->GetLuaVM() : nullptr;
        if (m_L) {
            BindOnStack(instanceId, static_cast<cl_Argument*>(data));
        } else {
            // A Lua system without a VM takes this route too. Clearing m_Lua makes Lua() agree
            // with the route taken, so TryEvaluateCondition does not choose the stack version.
            m_Lua = nullptr;
            BindThroughArguments(instanceId, static_cast<cl_Argument*>(data));
        }
    }
    ~ScopedContext()
    {
        if (m_L) {
            // The saved values themselves go back, so "this" and "eventdata" are what they were.
            lua_pushvalue(m_L, m_ThisKeySlot);
            lua_pushvalue(m_L, m_SavedThisSlot);
            lua_rawset(m_L, LUA_GLOBALSINDEX);
            if (m_BindEventData) {
                lua_pushvalue(m_L, m_EventDataKeySlot);
                lua_pushvalue(m_L, m_SavedEventDataSlot);
                lua_rawset(m_L, LUA_GLOBALSINDEX);
            }
            // Drops the keys, the saved values and whatever was left above them, so the stack is
            // as high as before the constructor.
            lua_settop(m_L, m_Top);
            return;
        }
        m_Scripts->SetGlobal(kThis, m_SavedThis);
        if (m_BindEventData)
            m_Scripts->SetGlobal(kEventData, m_SavedEventData);
    }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

    // The Lua system when the globals are kept on its stack, else null.
    cl_LuaScriptSystem* Lua() const { return m_Lua; }

private:
    // Keeps the saved values on the Lua stack below anything the script pushes: no conversion,
    // no copies of tables, nothing allocated for the common case of strings.
    void BindOnStack(const std::string& instanceId, const cl_Argument* data)
    {
        // The slots are absolute indices, which stay valid while more is pushed on top. From a
        // height of 3 with event data, the keys "this" and "eventdata" take slots 4 and 5, the old
        // "eventdata" slot 6 and the old "this" slot 7; without event data the old "this" is in
        // slot 5.
        m_Top = lua_gettop(m_L);
        // Lua's C API does not grow the stack on a push. Up to four slots stay taken for the whole
        // scope, and a key and a value come on top while a global is set.
        lua_checkstack(m_L, 10);
        // The two names are pushed once and reused from their slots.
        lua_pushliteral(m_L, "this");
        m_ThisKeySlot = lua_gettop(m_L);
        if (m_BindEventData) {
            lua_pushliteral(m_L, "eventdata");
            m_EventDataKeySlot = lua_gettop(m_L);
            lua_pushvalue(m_L, m_EventDataKeySlot);
            lua_rawget(m_L, LUA_GLOBALSINDEX);
            m_SavedEventDataSlot = lua_gettop(m_L);
            // An unreadable old value is only reported. It stays in its slot and is restored like
            // the others, even if it is nil or a function.
            if (!IsReadable(m_L, -1))
                LogUnreadable(kEventData);
        }
        lua_pushvalue(m_L, m_ThisKeySlot);
        lua_rawget(m_L, LUA_GLOBALSINDEX);
        m_SavedThisSlot = lua_gettop(m_L);
        if (!IsReadable(m_L, -1))
            LogUnreadable(kThis);

        // A missing instance global or null data leaves the global as it is.
        lua_pushvalue(m_L, m_ThisKeySlot);
        lua_pushlstring(m_L, instanceId.data(), instanceId.size());
        lua_rawget(m_L, LUA_GLOBALSINDEX);
        if (IsReadable(m_L, -1)) {
            // Takes both the key and the value off the stack; the other branch has to pop the two
            // by hand to reach the same height.
            lua_rawset(m_L, LUA_GLOBALSINDEX);
        } else {
            LogUnreadable(instanceId.c_str());
            lua_pop(m_L, 2);
        }
        if (m_BindEventData && data) {
            lua_pushvalue(m_L, m_EventDataKeySlot);
            // On failure only the key is popped, so this relies on ArgumentToLua pushing one value
            // when it succeeds and nothing when it fails.
            if (LuaArgumentConverter::ArgumentToLua(m_L, *data))
                lua_rawset(m_L, LUA_GLOBALSINDEX);
            else
                lua_pop(m_L, 1);
        }
    }

    void BindThroughArguments(const std::string& instanceId, const cl_Argument* data)
    {
        // The old values are read before either global is overwritten, otherwise the destructor
        // would put back the new ones.
        if (m_BindEventData)
            m_Scripts->GetGlobal(kEventData, m_SavedEventData);
        m_Scripts->GetGlobal(kThis, m_SavedThis);

        // A missing instance global or null data leaves the global as it is.
        cl_Argument instanceValue;
        if (m_Scripts->GetGlobal(instanceId, instanceValue))
            m_Scripts->SetGlobal(kThis, instanceValue);
        if (m_BindEventData && data)
            m_Scripts->SetGlobal(kEventData, *data);
    }

    cl_ScriptSystem* m_Scripts;
    bool m_BindEventData;
    // Set together with m_L on the stack route; both are null on the other one, and the destructor
    // picks its route by m_L.
    cl_LuaScriptSystem* m_Lua = nullptr;
    lua_State* m_L = nullptr;
    int m_Top = 0;
    int m_ThisKeySlot = 0;
    int m_EventDataKeySlot = 0;
    int m_SavedThisSlot = 0;
    int m_SavedEventDataSlot = 0;
    // Used only on the route through arguments; on the stack route the old values live in the
    // slots above.
    cl_Argument m_SavedThis;
    cl_Argument m_SavedEventData;
};

// Defines both globals as strings up front, so that the first scope does not find them missing and
// log an error.
cl_SCLuaDataBinding::cl_SCLuaDataBinding()
{
    cl_ScriptSystem* scripts = Scripts();
    if (!scripts)
        return;
    cl_Argument empty;
    empty.SetString("");
    scripts->SetGlobal(kEventData, empty);
    scripts->SetGlobal(kThis, empty);
}

cl_SCLuaDataBinding::~cl_SCLuaDataBinding() = default;

// A condition that cannot be evaluated counts as met. While the binding is disabled the result is
// false instead, because TryEvaluateCondition then reports success with a false value.
bool cl_SCLuaDataBinding::EvaluateCondition(const std::string& condition, void* data, std::string instanceId)
{
    bool value = false;
    if (!TryEvaluateCondition(condition, data, instanceId, value))
        return true;
    return value;
}

// The return value tells whether there is an answer, and value holds the answer itself. A false
// condition therefore returns true with value false.
bool cl_SCLuaDataBinding::TryEvaluateCondition(const std::string& condition, void* data,
                                               const std::string& instanceId, bool& value)
{
    value = false;
    if (m_Disabled)
        return true;
    cl_ScriptSystem* scripts = Scripts();
    if (scripts) {
        ScopedContext context(scripts, instanceId, data, true);
        // The Lua system answers without building the result list; the same first bool.
        if (cl_LuaScriptSystem* lua = context.Lua()) {
            if (lua->EvaluateFirstBool(condition, value))
                return true;
        } else {
            // The condition "x > 3" runs as "return x > 3". The first boolean among the results
            // counts, so 5, true gives true, while results without a boolean are a failure.
            cl_ArgList results;
            scripts->ExecuteString("return " + condition, results);
            for (int i = 0; i < results.GetCount(); ++i) {
                const cl_Argument* result = results.Get(i);
                if (result->GetType() == cl_Argument::TYPE_BOOL) {
                    value = result->GetBool();
                    return true;
                }
            }
        }
    }
    // EvaluateFirstBool was handed value by reference, so it is reset to keep a failure from
    // leaving an answer behind.
    value = false;
    LOG_ERROR("A condition could not be evaluated: %s", condition.c_str());
    return false;
}

// A null action, or one that is not a cl_ScriptAction, is ignored without a message, since the
// cast gives null for both.
void cl_SCLuaDataBinding::ExecuteAction(IAction* action, void* data, std::string instanceId)
{
    if (m_Disabled)
        return;
    cl_ScriptAction* script = dynamic_cast<cl_ScriptAction*>(action);
    if (!script)
        return;
    cl_ScriptSystem* scripts = Scripts();
    if (!scripts)
        return;
    ScopedContext context(scripts, instanceId, data, true);
    scripts->ExecuteString(script->GetScript());
}

void cl_SCLuaDataBinding::ExecuteScript(const std::string& script, std::string instanceId)
{
    if (m_Disabled)
        return;
    cl_ScriptSystem* scripts = Scripts();
    if (!scripts)
        return;
    // Binds no event data, so a script run from within an event handler still sees the "eventdata"
    // of that outer scope.
    ScopedContext context(scripts, instanceId, nullptr, false);
    scripts->ExecuteString(script);
}

void cl_SCLuaDataBinding::InvokeActivity(const std::string& activity, const std::list<Parameter>& parameters,
                                         const std::string& stateId, std::string instanceId)
{
}

void cl_SCLuaDataBinding::CancelInvokedActivity(const std::string& stateId, std::string instanceId) {}

void cl_SCLuaDataBinding::NotifyGameStateSaving(TiXmlElement* dataBindingSection)
{
    if (!dataBindingSection) {
        LOG_ERROR("The game state has no 'databinding' section; the script globals are not saved.");
        return;
    }
    cl_ScriptSystem* scripts = Scripts();
    if (!scripts)
        return;
    // Removes the children already in the section, so the globals of an earlier save do not remain
    // beside the new ones.
    dataBindingSection->Clear();
    scripts->GlobalsToXml(dataBindingSection);
}

void cl_SCLuaDataBinding::NotifyNewGameState(TiXmlElement* dataBindingSection)
{
    cl_ScriptSystem* scripts = Scripts();
    if (!scripts)
        return;
    // Without a section the globals start empty, as for a state that has none.
    scripts->GlobalsFromXml(dataBindingSection);
}
