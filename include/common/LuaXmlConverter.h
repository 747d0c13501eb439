#pragma once
#include <string>

struct lua_State;
class TiXmlElement;
class TiXmlNode;

// Script tables as XML, the format of the saved _globals: one element per
// entry, attribute I for the key type ("N"/"S"), V for the value type
// ("N"/"S"/"B"/"T"), scalars as text, numbers in the "C" locale with "%f".
class LuaXmlConverter {
public:
    // Appends one element named name for the value at stack position index
    // (a non-table gives an element without attributes and children).
    static void WriteTableToXml(lua_State* L, int index, const std::string& name, TiXmlNode* parent);
    // Fills the table on top of the stack from element's children.
    static void ParseTableFromXml(lua_State* L, TiXmlElement* element);
};
