/*
 * Gives the tests a clock that reports no time of its own and a parser that turns text into an
 * owned element.
 */
#pragma once
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/XmlParse.h"

// A game clock driven by hand.
class cl_HandClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

inline std::unique_ptr<TiXmlElement> ParseElement(const std::string& xml)
{
    TiXmlDocument doc;
    if (!ParseXml(doc, xml, "test") || !doc.RootElement())
        return nullptr;
    // The document destroys its tree on return, so the caller gets a clone.
    return std::unique_ptr<TiXmlElement>(doc.RootElement()->Clone()->ToElement());
}
