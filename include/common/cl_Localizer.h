#pragma once
#include <map>
#include <string>
#include <OgreDataStream.h>
#include "common/Interfaces/ISingleton.h"
#include "common/Interfaces/IRuvodataParser.h"

struct st_DateTime;

// Turns tokens into display texts and formats dates and times. The token table is filled
// from "language" elements of the game data and from the chapters' token files
// (";"-separated). A token without an entry is shown as the token itself.
class cl_Localizer : public ISingleton<cl_Localizer>, public IRuvodataParser {
public:
    cl_Localizer();
    virtual ~cl_Localizer();

    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;

    void LoadFromCsv(Ogre::DataStreamPtr stream);
    void ParseLine(const std::string& line, char separator);

    std::string ResolveToken(const std::string& token) const;
    std::string Localize(const std::string& text) const;

    std::string GetDateString(const st_DateTime& dateTime, const std::string& pattern) const;
    std::string GetTimeString(const st_DateTime& dateTime, const std::string& pattern) const;
    std::string GetDateTimeString(const st_DateTime& dateTime) const;
    // A duration in hours and minutes, e.g. "1 hour, 2 minutes" (words from the token table).
    std::string GetTimeString(int seconds) const;

    // The pattern-code work behind the st_DateTime overloads.
    static std::string FormatDate(int year, int month, int day, const std::string& pattern);
    static std::string FormatTime(int hour, int minute, const std::string& pattern);

    const std::string& GetDatePattern() const { return m_DateFormat; }
    const std::string& GetTimePattern() const { return m_TimeFormat; }
    const std::string& GetDateTimePattern() const { return m_DateTimeFormat; }

private:
    std::map<std::string, std::string> m_Tokens;
    std::string m_DateFormat = "YYYY-MM-DD";
    std::string m_TimeFormat = "h:MM A";
    std::string m_DateTimeFormat = "date time";
};
