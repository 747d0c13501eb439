#pragma once
#include <string>
#include <tinyxml.h>

// Small readers and finders over the game-state elements that assets keep.
namespace AssetXml {

// The attribute's value, or fallback when the element or the attribute is missing.
inline std::string Attr(const TiXmlElement* element, const char* name, const std::string& fallback = std::string())
{
    if (!element)
        return fallback;
    const char* value = element->Attribute(name);
    return value ? std::string(value) : fallback;
}

inline bool HasAttr(const TiXmlElement* element, const char* name)
{
    return element && element->Attribute(name) != nullptr;
}

// The element's own text ("" when it has none).
inline std::string Text(const TiXmlElement* element)
{
    if (!element)
        return std::string();
    const char* text = element->GetText();
    return text ? std::string(text) : std::string();
}

// The first child named childName whose attribute equals value.
inline TiXmlElement* FindChild(TiXmlElement* parent, const char* childName, const char* attribute,
                               const std::string& value)
{
    if (!parent)
        return nullptr;
    for (TiXmlElement* child = parent->FirstChildElement(childName); child;
         child = child->NextSiblingElement(childName)) {
        const char* attr = child->Attribute(attribute);
        if (attr && value == attr)
            return child;
    }
    return nullptr;
}

// Appends a new child element and returns it (the parent owns it).
inline TiXmlElement* AppendChild(TiXmlElement* parent, const char* childName)
{
    TiXmlElement child(childName);
    return parent->InsertEndChild(child)->ToElement();
}

}  // namespace AssetXml
