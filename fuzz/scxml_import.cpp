// State charts come from data files: any XML must import without crashing,
// and whatever imported must start, take events, save and restore without
// crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "statechart/StateChartTestUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (!ParseXml(doc, text, "fuzz"))
        return 0;
    TiXmlElement* scxml = doc.FirstChildElement("scxml");
    if (!scxml)
        return 0;

    StartStepSaveRestore(scxml, nullptr);
    return 0;
}
