#pragma once
#include <string>

class TiXmlElement;

// Reader of one element name of the game-data files (*.rvd). A parser registers itself
// with cl_RuvodataLoader::AddParser under its element name and removes itself with
// RemoveParser before it dies; the loader never owns parsers.
class IRuvodataParser {
public:
    // One child element of a game-data file found in resourceGroup. reload is true when the
    // file is read again because its text changed. The element dies right after the call.
    virtual void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) = 0;
    // Forget what was read from that resource group (may be a group the parser never saw).
    virtual void UnloadGroup(const std::string& resourceGroup) = 0;

protected:
    // Parsers are never deleted through this interface.
    ~IRuvodataParser() = default;
};
