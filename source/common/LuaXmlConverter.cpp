#include "common/LuaXmlConverter.h"
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>
#include <lua.hpp>
#include <tinyxml.h>
#include "common/Logger.h"

// Saved script globals must load back exactly as they were written, whatever
// the process locale is: numbers go through to_chars/from_chars ("C" format).
//
// Strings are always saved as strings ("S"), also when they read as numbers,
// and an empty string is a childless "S" element; older saves that stored
// such strings as numbers still load (as numbers). String keys that are no
// valid element name (or that look like numbers) are saved in the attribute
// "K" of an element named "entry", so every key survives and the file stays
// well-formed.

namespace {

const int kMaxDepth = 200;
const char* const kEncodedKeyElement = "entry";

std::string FormatNumber(double value)
{
    std::array<char, 400> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(buffer.data(), result.ptr);
}

double ParseNumber(const char* text)
{
    if (!text)
        return 0.0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    double value = 0.0;
    auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Keep the sign of an overflow the way strtod would.
        return (*text == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    return result.ec == std::errc() ? value : 0.0;
}

bool IsXmlName(const std::string& name)
{
    if (name.empty())
        return false;
    unsigned char first = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(first) && first < 128) && first != '_')
        return false;
    for (unsigned char c : name) {
        if (c >= 128 || !(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':'))
            return false;
    }
    return true;
}

int AbsIndex(lua_State* L, int index)
{
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

// Creates the element for the key at stack position keyIndex; null for keys
// that are neither numbers nor strings.
TiXmlElement* NewEntryElement(lua_State* L, int keyIndex)
{
    int type = lua_type(L, keyIndex);
    if (type == LUA_TNUMBER) {
        TiXmlElement* element = new TiXmlElement("n" + FormatNumber(lua_tonumber(L, keyIndex)));
        element->SetAttribute("I", "N");
        return element;
    }
    if (type != LUA_TSTRING)
        return nullptr;
    size_t length = 0;
    const char* data = lua_tolstring(L, keyIndex, &length);
    // Like every script string the engine reads, a key ends at its first zero byte.
    std::string key(data, strnlen(data, length));
    TiXmlElement* element;
    if (IsXmlName(key)) {
        element = new TiXmlElement(key);
    } else {
        element = new TiXmlElement(kEncodedKeyElement);
        element->SetAttribute("K", key);
    }
    element->SetAttribute("I", "S");
    return element;
}

void WriteEntries(lua_State* L, int tableIndex, TiXmlElement* element, std::vector<const void*>& path)
{
    const void* self = lua_topointer(L, tableIndex);
    for (const void* t : path) {
        if (t == self) {
            LOG_ERROR("Script table '%s' contains itself; the inner copy is not saved.", element->Value());
            return;
        }
    }
    if (static_cast<int>(path.size()) >= kMaxDepth || !lua_checkstack(L, 4)) {
        LOG_ERROR("Script table '%s' is nested too deeply to be saved.", element->Value());
        return;
    }
    path.push_back(self);

    lua_pushnil(L);
    while (lua_next(L, tableIndex) != 0) {
        // Stack: key at -2, value at -1. The key is only read, never converted.
        int keyIndex = lua_gettop(L) - 1;
        int valueIndex = lua_gettop(L);
        int valueType = lua_type(L, valueIndex);
        TiXmlElement* child = nullptr;
        if (valueType == LUA_TTABLE) {
            child = NewEntryElement(L, keyIndex);
            if (child) {
                child->SetAttribute("V", "T");
                WriteEntries(L, valueIndex, child, path);
            }
        } else if (valueType == LUA_TNUMBER || valueType == LUA_TBOOLEAN || valueType == LUA_TSTRING) {
            child = NewEntryElement(L, keyIndex);
            if (child) {
                if (valueType == LUA_TNUMBER) {
                    child->SetAttribute("V", "N");
                    child->LinkEndChild(new TiXmlText(FormatNumber(lua_tonumber(L, valueIndex))));
                } else if (valueType == LUA_TBOOLEAN) {
                    child->SetAttribute("V", "B");
                    child->LinkEndChild(new TiXmlText(lua_toboolean(L, valueIndex) ? "true" : "false"));
                } else {
                    child->SetAttribute("V", "S");
                    size_t length = 0;
                    const char* data = lua_tolstring(L, valueIndex, &length);
                    std::string text(data, strnlen(data, length));
                    if (!text.empty()) {
                        TiXmlText* node = new TiXmlText(text);
                        // Blank text would be dropped by the parser.
                        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
                            node->SetCDATA(true);
                        child->LinkEndChild(node);
                    }
                }
            }
        }
        if (child)
            element->LinkEndChild(child);
        lua_pop(L, 1);
    }
    path.pop_back();
}

std::string ElementText(const TiXmlElement* element)
{
    std::string text;
    for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
        if (const TiXmlText* t = node->ToText())
            text += t->Value();
    }
    return text;
}

// Pushes the key of child; false (nothing pushed) when it has none usable.
bool PushKey(lua_State* L, const TiXmlElement* child, char keyType, bool scalar)
{
    if (keyType == 'N') {
        double number = ParseNumber(child->Value() + 1);
        if (std::isnan(number))
            return false;
        lua_pushnumber(L, number);
        return true;
    }
    if (scalar && keyType != 'S')
        return false;
    const char* encoded = child->Attribute("K");
    if (encoded && keyType == 'S')
        lua_pushstring(L, encoded);
    else
        lua_pushstring(L, child->Value());
    return true;
}

void ParseEntries(lua_State* L, const TiXmlElement* element, int depth)
{
    if (depth >= kMaxDepth || !lua_checkstack(L, 4)) {
        LOG_ERROR("Saved script table '%s' is nested too deeply; its inner entries are skipped.", element->Value());
        return;
    }
    for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        if (!child)
            continue;
        const char* keyAttr = child->Attribute("I");
        const char* valueAttr = child->Attribute("V");
        char keyType = keyAttr ? keyAttr[0] : '\0';
        char valueType = valueAttr ? valueAttr[0] : '\0';

        if (!child->FirstChild()) {
            if (!keyAttr || !valueAttr)
                continue;
            if (valueType == 'T') {
                if (!PushKey(L, child, keyType, false))
                    continue;
                lua_newtable(L);
            } else if (valueType == 'S') {
                // An empty string.
                if (!PushKey(L, child, keyType, true))
                    continue;
                lua_pushstring(L, "");
            } else {
                continue;
            }
        } else if (child->FirstChild()->ToElement()) {
            if (!keyAttr)
                continue;
            if (!PushKey(L, child, keyType, false))
                continue;
            lua_newtable(L);
            ParseEntries(L, child, depth + 1);
        } else {
            if (!keyAttr || (valueType != 'N' && valueType != 'S' && valueType != 'B'))
                continue;
            if (!PushKey(L, child, keyType, true))
                continue;
            std::string text = ElementText(child);
            if (valueType == 'N')
                lua_pushnumber(L, ParseNumber(text.c_str()));
            else if (valueType == 'S')
                lua_pushlstring(L, text.data(), text.size());
            else
                lua_pushboolean(L, text == "true");
        }
        lua_rawset(L, -3);
    }
}

} // namespace

void LuaXmlConverter::WriteTableToXml(lua_State* L, int index, const std::string& name, TiXmlNode* parent)
{
    if (!L || !parent)
        return;
    index = AbsIndex(L, index);
    TiXmlElement* element = new TiXmlElement(name);
    if (lua_type(L, index) == LUA_TTABLE) {
        element->SetAttribute("I", "S");
        element->SetAttribute("V", "T");
        std::vector<const void*> path;
        WriteEntries(L, index, element, path);
    }
    parent->LinkEndChild(element);
}

void LuaXmlConverter::ParseTableFromXml(lua_State* L, TiXmlElement* element)
{
    if (!L || !element || lua_type(L, -1) != LUA_TTABLE)
        return;
    ParseEntries(L, element, 0);
}
