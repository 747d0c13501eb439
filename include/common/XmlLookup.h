#pragma once
#include <string>

class TiXmlElement;

// Small lookups for code that edits a parsed document in place (save-game repairs). Every one
// accepts null elements and then finds nothing.

// Removes child from parent and deletes it; false when either is null or child is not parent's.
bool XmlRemove(TiXmlElement* parent, TiXmlElement* child);

// The first child element called name that carries attribute, whatever its value.
TiXmlElement* XmlChildByAttribute(TiXmlElement* parent, const std::string& name, const std::string& attribute);

// The first child element called name whose attribute equals value exactly.
TiXmlElement* XmlChildByAttribute(TiXmlElement* parent, const std::string& name, const std::string& attribute,
                                  const std::string& value);

// Walks down the element names of path ("a/b/c"); runs of slashes at either end or between
// names are ignored. Null for an empty path, a path of slashes, or a step that finds nothing.
TiXmlElement* XmlChildByPath(TiXmlElement* element, const std::string& path);
