#pragma once
#include <cstddef>

struct lua_State;
class cl_Argument;

// Conversions between Lua values and cl_Argument. Both leave the Lua stack as
// they found it, apart from the one value ArgumentToLua pushes on success.
class LuaArgumentConverter {
public:
    // Number (or numeric string): int when whole and in int range, else double;
    // boolean; other string; table: list when its keys run 1, 2, 3 ... (empty
    // too), else keyed table. nil, functions, userdata and threads fail and
    // leave the argument unchanged. Unconvertible elements (and tables that
    // contain themselves) become nil.
    static bool LuaToArgument(lua_State* L, int index, cl_Argument& arg);
    // Pushes one value; nil, pointer (or anything inside that cannot be
    // converted) pushes nothing and fails.
    static bool ArgumentToLua(lua_State* L, const cl_Argument& arg);
    // The string or number at index as C text (numbers become their text in
    // place, as with lua_tostring), with its length up to the first zero byte;
    // null for any other value.
    static const char* ToText(lua_State* L, int index, size_t& length);
};
