#pragma once
#include <string>
#include <tinyxml.h>

// What the trigger classes read from their children.
namespace TriggerXml {

// The text of the first child of that name; "" without the child or its text.
inline std::string ChildText(TiXmlElement* element, const char* name)
{
    TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    const char* text = child ? child->GetText() : nullptr;
    return text ? text : "";
}

// Read as a double and kept as a float; an attribute that does not parse changes nothing.
inline void ReadFloat(TiXmlElement* element, const char* attribute, float& value)
{
    double read = 0.0;
    if (element && element->QueryDoubleAttribute(attribute, &read) == TIXML_SUCCESS)
        value = static_cast<float>(read);
}

// The "name" attribute of a trigger element, for messages.
inline const char* NameOf(TiXmlElement* element)
{
    const char* name = element ? element->Attribute("name") : nullptr;
    return name ? name : "";
}

}  // namespace TriggerXml
