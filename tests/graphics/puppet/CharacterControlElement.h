#pragma once
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"

// One control element of a demo character file (characters/<name>.character.xml in the
// bundle), e.g. its "autoactionctrl"; null when the file or the element is missing.
class cl_CharacterControlElement {
public:
    cl_CharacterControlElement(const std::string& character, const std::string& control)
    {
        const std::string path = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/characters/" + character +
                                 ".character.xml";
        if (!ParseXmlFile(m_Doc, path) || !m_Doc.RootElement())
            return;
        if (TiXmlElement* controls = m_Doc.RootElement()->FirstChildElement("controls"))
            m_Element = controls->FirstChildElement(control.c_str());
    }
    TiXmlElement* Element() const { return m_Element; }

private:
    TiXmlDocument m_Doc;
    TiXmlElement* m_Element = nullptr;
};
