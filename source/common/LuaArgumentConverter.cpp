#include "common/LuaArgumentConverter.h"
#include <climits>
#include <cmath>
#include <vector>
#include <lua.hpp>
#include "common/Argument.h"
#include "common/Logger.h"

namespace {

// Deep enough for any authored data, shallow enough for the C stack.
const int kMaxDepth = 200;

int AbsIndex(lua_State* L, int index)
{
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

void NumberToArgument(double d, cl_Argument& arg)
{
    // Whole numbers become ints, unless they would not fit: then the exact
    // value is kept as a double instead of a wrapped int. (Within the int range
    // truncation leaves exactly the whole numbers unchanged; NaN fails the range test.)
    if (d >= static_cast<double>(INT_MIN) && d <= static_cast<double>(INT_MAX) &&
        static_cast<double>(static_cast<int>(d)) == d)
        arg.SetInt(static_cast<int>(d));
    else
        arg.SetDouble(d);
}

bool IsOnPath(const std::vector<const void*>& path, const void* table)
{
    for (const void* t : path) {
        if (t == table)
            return true;
    }
    return false;
}

// Lua reads a string as a number with strtod: after blanks and a sign there must be a
// digit, a decimal point, or the start of "inf" or "nan". Text that begins with any
// other letter can never be one, which spares the conversion for the usual ids.
bool CannotBeNumber(const char* text)
{
    const char c = text[0];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter && c != 'i' && c != 'I' && c != 'n' && c != 'N';
}

// Lua strings may hold zero bytes; the argument keeps the text up to the first.
size_t TextLength(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '\0')
            return i;
    return length;
}

// Numbers and strings, nearly every argument; false for any other kind.
bool ScalarToArgument(lua_State* L, int index, int type, cl_Argument& arg)
{
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        if (CannotBeNumber(text) || !lua_isnumber(L, index)) {
            arg.SetString(text, TextLength(text, length));
            return true;
        }
    }
    if (type == LUA_TNUMBER || type == LUA_TSTRING) {
        NumberToArgument(lua_tonumber(L, index), arg);
        return true;
    }
    return false;
}

bool ToArgument(lua_State* L, int index, cl_Argument& arg, std::vector<const void*>& path)
{
    index = AbsIndex(L, index);
    int type = lua_type(L, index);
    if (ScalarToArgument(L, index, type, arg))
        return true;
    if (type == LUA_TBOOLEAN) {
        arg.SetBool(lua_toboolean(L, index) != 0);
        return true;
    }
    if (type != LUA_TTABLE)
        return false;

    const void* self = lua_topointer(L, index);
    if (IsOnPath(path, self) || static_cast<int>(path.size()) >= kMaxDepth) {
        LOG_ERROR("A script table contains itself or is nested too deeply; the inner table is left out.");
        return false;
    }
    if (!lua_checkstack(L, 4)) {
        LOG_ERROR("Script stack exhausted while reading a table.");
        return false;
    }
    path.push_back(self);

    // A list when the keys come as 1, 2, 3 ... in traversal order.
    bool isList = true;
    double count = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        count += 1;
        if (isList && (lua_type(L, -1) != LUA_TNUMBER || lua_tonumber(L, -1) != count)) {
            isList = false;
            lua_pop(L, 1);
            break;
        }
    }

    if (isList) {
        arg.SetList();
        cl_ArgList* list = arg.GetList();
        lua_pushnil(L);
        while (lua_next(L, index) != 0) {
            ToArgument(L, -1, *list->Get(-1), path);
            lua_pop(L, 1);
        }
    } else {
        arg.SetTable();
        cl_ArgTable* table = arg.GetTable();
        lua_pushnil(L);
        while (lua_next(L, index) != 0) {
            cl_ArgTable::Pair* pair = table->Get(-1);
            // Keys are read from a copy: converting must never touch the
            // traversal key itself.
            lua_pushvalue(L, -2);
            ToArgument(L, -1, pair->first, path);
            lua_pop(L, 1);
            ToArgument(L, -1, pair->second, path);
            lua_pop(L, 1);
        }
    }
    path.pop_back();
    return true;
}

bool ToLua(lua_State* L, const cl_Argument& arg, int depth)
{
    if (depth > kMaxDepth || !lua_checkstack(L, 3))
        return false;
    switch (arg.GetType()) {
    case cl_Argument::TYPE_BOOL:
        lua_pushboolean(L, arg.GetBool());
        return true;
    case cl_Argument::TYPE_INT:
        lua_pushnumber(L, static_cast<lua_Number>(arg.GetInt()));
        return true;
    case cl_Argument::TYPE_DOUBLE:
        lua_pushnumber(L, arg.GetDouble());
        return true;
    case cl_Argument::TYPE_STRING: {
        const std::string& text = arg.GetString();
        lua_pushlstring(L, text.data(), text.size());
        return true;
    }
    case cl_Argument::TYPE_LIST: {
        const cl_ArgList* list = arg.GetList();
        lua_createtable(L, list->GetCount(), 0);
        for (int i = 0; i < list->GetCount(); ++i) {
            if (!ToLua(L, *list->Get(i), depth + 1)) {
                lua_pop(L, 1);
                return false;
            }
            lua_rawseti(L, -2, i + 1);
        }
        return true;
    }
    case cl_Argument::TYPE_TABLE: {
        const cl_ArgTable* table = arg.GetTable();
        lua_createtable(L, 0, table->GetCount());
        for (int i = 0; i < table->GetCount(); ++i) {
            const cl_ArgTable::Pair* pair = table->Get(i);
            if (!ToLua(L, pair->first, depth + 1)) {
                lua_pop(L, 1);
                return false;
            }
            // Lua refuses NaN as a key; treat it as unconvertible.
            if (lua_type(L, -1) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -1))) {
                lua_pop(L, 2);
                return false;
            }
            if (!ToLua(L, pair->second, depth + 1)) {
                lua_pop(L, 2);
                return false;
            }
            lua_rawset(L, -3);
        }
        return true;
    }
    default:
        // nil and pointers have no script value.
        return false;
    }
}

} // namespace

bool LuaArgumentConverter::LuaToArgument(lua_State* L, int index, cl_Argument& arg)
{
    if (!L)
        return false;
    // The table walk's set-up only for what is not a number or a string.
    if (ScalarToArgument(L, index, lua_type(L, index), arg))
        return true;
    std::vector<const void*> path;
    return ToArgument(L, index, arg, path);
}

bool LuaArgumentConverter::ArgumentToLua(lua_State* L, const cl_Argument& arg)
{
    if (!L)
        return false;
    return ToLua(L, arg, 0);
}

const char* LuaArgumentConverter::ToText(lua_State* L, int index, size_t& length)
{
    length = 0;
    const char* text = L ? lua_tolstring(L, index, &length) : nullptr;
    length = text ? TextLength(text, length) : 0;
    return text;
}
