/*
 * Small lookups and removal on TinyXML elements that accept null pointers and answer with null or
 * false when there is nothing to find.
 */
#include "common/XmlLookup.h"
#include <tinyxml.h>

bool XmlRemove(TiXmlElement* parent, TiXmlElement* child)
{
    // RemoveChild also deletes the child, so the caller's pointer is dead after a success.
    if (!parent || !child || child->Parent() != parent)
        return false;
    return parent->RemoveChild(child);
}

TiXmlElement* XmlChildByAttribute(TiXmlElement* parent, const std::string& name, const std::string& attribute)
{
    if (!parent)
        return nullptr;
    // Takes the first direct child that has the attribute, even with an empty value.
    for (TiXmlElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        if (child->Attribute(attribute.c_str()))
            return child;
    return nullptr;
}

TiXmlElement* XmlChildByAttribute(TiXmlElement* parent, const std::string& name, const std::string& attribute,
                                  const std::string& value)
{
    if (!parent)
        return nullptr;
    for (TiXmlElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        const char* text = child->Attribute(attribute.c_str());
        if (text && value == text)
            return child;
    }
    return nullptr;
}

TiXmlElement* XmlChildByPath(TiXmlElement* element, const std::string& path)
{
    bool stepped = false;
    size_t at = 0;
    while (element) {
        // Leading, doubled and trailing slashes are skipped, so "/a//b/" leads to the same element
        // as "a/b".
        at = path.find_first_not_of('/', at);
        if (at == std::string::npos)
            break;
        const size_t end = path.find('/', at);
        const std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        element = element->FirstChildElement(name);
        stepped = true;
        if (end == std::string::npos)
            break;
        at = end;
    }
    // A path without names, such as "" or "/", gives null and not the starting element.
    return stepped ? element : nullptr;
}
