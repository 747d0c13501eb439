/*
 * Filters log messages by type and hands those that pass to an optional cache, to the listeners
 * and to the Ogre log, in that order. Lines meant for Ogre before its default log exists wait in a
 * bounded list and are written ahead of the first line that gets through. The cache is separate
 * from that list; it grows until it is cleared and can be exported as XML.
 */
#include "RuvoLog.h"
#include <OgreLogManager.h>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/cl_Localizer.h"

namespace {
std::string SpellSeconds(uint32_t seconds)
{
    if (cl_Localizer* localizer = cl_Localizer::GetSingleton())
        return localizer->GetTimeString(static_cast<int>(seconds));
    // Without a localizer (tools, early start-up) the bare seconds.
    return string_format("%u", static_cast<unsigned>(seconds));
}
}  // namespace

cl_RuvoLog::cl_RuvoLog()
{
    // All bits set, so every type passes until the mask is narrowed.
    m_Mask = -1;
}

cl_RuvoLog::~cl_RuvoLog() = default;

bool cl_RuvoLog::Log(const std::string& message, en_LogTypeFlag type)
{
    const int bits = static_cast<int>(type);
    // All bits of the type must be in the mask, not just one: with a mask of 4 a message of type
    // 4|1 is dropped.
    if ((bits & m_Mask) != bits)
        return false;

    if (m_UseCache) {
        st_LogCacheEntry entry;
        cl_GameTime* clock = cl_GameTime::GetSingleton();
        entry.time = clock ? static_cast<uint32_t>(clock->GetTimeNow()) : 0u;
        entry.type = type;
        entry.message = message;
        m_Cache.push_back(entry);
    }

    TellLogListeners(message, type);

    // Errors and warnings always reach the log file: after start-up no listener writes them
    // anywhere else.
    const bool severe = (bits & (LOGTYPE_ERROR | LOGTYPE_WARNING)) != 0;
    if (m_LogToOgre || severe)
        WriteToOgre(message, bits);
    return true;
}

void cl_RuvoLog::WriteToOgre(const std::string& message, int bits)
{
    Ogre::LogManager* ogreLog = Ogre::LogManager::getSingletonPtr();
    if (!ogreLog || !ogreLog->getDefaultLog()) {
        // When the list is over its limit the oldest line is dropped, so the latest ones survive.
        m_EarlyLines.emplace_back(message, bits);
        if (m_EarlyLines.size() > MAX_EARLY_LINES)
            m_EarlyLines.pop_front();
        return;
    }
    WriteEarlyLines();
    // Information is tested first, so 4|1 is written as information.
    if (bits & LOGTYPE_INFO)
        ogreLog->logMessage(">>> " + message, Ogre::LML_NORMAL);
    else if (bits & LOGTYPE_WARNING)
        ogreLog->logMessage(">>> WARNING:" + message, Ogre::LML_NORMAL);
    else if (bits & LOGTYPE_ERROR)
        ogreLog->logMessage(">>> ERROR:" + message, Ogre::LML_CRITICAL);
    else
        ogreLog->logMessage(">>> " + message, Ogre::LML_NORMAL);
}

void cl_RuvoLog::WriteEarlyLines()
{
    Ogre::LogManager* ogreLog = Ogre::LogManager::getSingletonPtr();
    if (!ogreLog || !ogreLog->getDefaultLog())
        return;
    // WriteToOgre calls this method again for each line. The swap leaves m_EarlyLines empty, so
    // the nested call finds nothing to write and the loop runs over a list that no one else
    // changes.
    std::list<std::pair<std::string, int>> early;
    early.swap(m_EarlyLines);
    for (const auto& line : early)
        WriteToOgre(line.first, line.second);
}

void cl_RuvoLog::ClearLogCache()
{
    m_Cache.clear();
}

void cl_RuvoLog::LogCacheToXml(TiXmlElement* element, en_LogTypeFlag mask)
{
    if (!element)
        return;
    const int maskBits = static_cast<int>(mask);
    for (const st_LogCacheEntry& entry : m_Cache) {
        const int bits = static_cast<int>(entry.type);
        // The same rule as in Log: an entry is exported only if the mask contains all its bits.
        if ((bits & maskBits) != bits)
            continue;
        TiXmlElement child("entry");
        // Whole seconds, cut and not rounded: 61999 becomes 61.
        child.SetAttribute("time", SpellSeconds(entry.time / 1000));
        child.InsertEndChild(TiXmlText(entry.message));
        element->InsertEndChild(child);
    }
}
