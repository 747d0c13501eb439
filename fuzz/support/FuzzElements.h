#pragma once
// The minigame fuzz targets read their bytes as one document, through the engine's own guarded
// parser as the game data is, and feed its root and each of the root's children of one name to
// the games.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"

// The root element, then its children named childName, in order; empty when the bytes are no
// well-formed document. The elements live as long as document.
inline std::vector<TiXmlElement*> FuzzElements(TiXmlDocument& document, const uint8_t* data, size_t size,
                                               const char* childName)
{
    std::vector<TiXmlElement*> elements;
    if (!ParseXml(document, std::string(reinterpret_cast<const char*>(data), size), "fuzz", TIXML_DEFAULT_ENCODING,
                  false))
        return elements;
    TiXmlElement* root = document.RootElement();
    if (!root)
        return elements;
    elements.push_back(root);
    for (TiXmlElement* e = root->FirstChildElement(childName); e; e = e->NextSiblingElement(childName))
        elements.push_back(e);
    return elements;
}
