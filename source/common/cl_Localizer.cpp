/*
 * Turns tokens into display text and writes dates, times and durations. The table m_Tokens is
 * filled from "language" XML elements, which arrive through the data loader, and from CSV lines; a
 * later entry replaces an earlier one with the same key, whichever source it came from. Localize
 * and the duration text look their words up there, while the date and time patterns are set by the
 * XML. Unloading a resource group removes nothing.
 */
#include "common/cl_Localizer.h"
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/cl_RuvodataLoader.h"
#include "common/GameTime.h"

namespace {

const char* const kWhitespace = " \t\r\n";

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(kWhitespace);
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(kWhitespace);
    return text.substr(begin, end - begin + 1);
}

// The present flag separates a missing child from an empty one: an empty "dateformat" element
// clears the pattern, a missing one leaves it alone.
std::string ChildText(TiXmlElement* element, const char* name, bool& present)
{
    TiXmlElement* child = element->FirstChildElement(name);
    present = child != nullptr;
    if (!child || !child->GetText())
        return std::string();
    return child->GetText();
}

} // namespace

cl_Localizer::cl_Localizer()
{
    if (cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton())
        loader->AddParser("language", this);
}

cl_Localizer::~cl_Localizer()
{
    // Asks for the loader again instead of keeping a pointer, so nothing is called if it no longer
    // exists.
    if (cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton())
        loader->RemoveParser("language", this);
}

void cl_Localizer::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload)
{
    if (reload || !element)
        return;
    bool present = false;
    std::string tokens = ChildText(element, "tokens", present);
    if (present) {
        size_t start = 0;
        // Takes one token per line. Unless the text is CDATA, its line breaks survive only while
        // TinyXML's whitespace condensing is off, as cl_Config's constructor sets it. After the
        // last line, start becomes size + 1 and ends the loop; a trailing line break just adds an
        // empty line, which has no bar.
        while (start <= tokens.size()) {
            size_t end = tokens.find('\n', start);
            if (end == std::string::npos)
                end = tokens.size();
            std::string line = Trim(tokens.substr(start, end - start));
            // The first bar splits the line, so the value may contain more of them, and a line
            // starting with a bar is ignored. Spaces around the bar are kept: "a | b" stores the
            // key "a " with the value " b".
            size_t bar = line.find('|');
            if (bar != std::string::npos && bar > 0)
                m_Tokens[line.substr(0, bar)] = line.substr(bar + 1);
            start = end + 1;
        }
    }
    std::string pattern = ChildText(element, "dateformat", present);
    if (present)
        m_DateFormat = pattern;
    pattern = ChildText(element, "timeformat", present);
    if (present)
        m_TimeFormat = pattern;
    pattern = ChildText(element, "datetimeformat", present);
    if (present)
        m_DateTimeFormat = pattern;
}

void cl_Localizer::UnloadGroup(const std::string& resourceGroup)
{
    // Tokens stay until shutdown: texts of an unloaded chapter may still be on screen.
}

void cl_Localizer::LoadFromCsv(Ogre::DataStreamPtr stream)
{
    if (!stream)
        return;
    bool first = true;
    while (!stream->eof()) {
        // Each line is parsed on its own, so a field cannot run over a line break. The stream
        // trims the line, but spaces behind a byte-order mark are out of its reach, hence the
        // second trim below.
        std::string line = stream->getLine(true);
        // Editors like to put a byte-order mark in front of UTF-8 files.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line = Trim(line.substr(3));
        first = false;
        ParseLine(line, ';');
    }
}

void cl_Localizer::ParseLine(const std::string& line, char separator)
{
    // Byte-wise is the same as per Unicode character here: the separator and the quote
    // are ASCII, and UTF-8 never uses ASCII bytes inside a multi-byte character.
    std::vector<std::string> fields;
    std::string field;
    bool inQuotes = false;
    // Inside a quoted field, a quote may close the field or be the first of a doubled pair; this
    // flag holds the question open until the next character. For example, "say ""hi""";x gives the
    // fields say "hi" and x.
    bool previousWasQuote = false;
    for (char c : line) {
        if (c == separator) {
            if (previousWasQuote) {
                inQuotes = false;
                fields.push_back(field);
                field.clear();
            } else if (!inQuotes) {
                fields.push_back(field);
                field.clear();
            }
            previousWasQuote = false;
        } else if (c == '"') {
            if (!inQuotes) {
                inQuotes = true;
                previousWasQuote = true;
            } else if (!previousWasQuote) {
                previousWasQuote = true;
            } else {
                field += '"';
                previousWasQuote = false;
            }
        } else {
            field += c;
            previousWasQuote = false;
        }
    }
    fields.push_back(field);
    // The first field is the token and the second its text; further fields are ignored. An empty
    // line yields a single field and is skipped.
    if (fields.size() >= 2)
        m_Tokens[fields[0]] = fields[1];
}

// An unknown token comes back as its own name, so a missing translation shows up on screen instead
// of leaving a gap.
std::string cl_Localizer::ResolveToken(const std::string& token) const
{
    auto it = m_Tokens.find(token);
    return it != m_Tokens.end() ? it->second : token;
}

// Replaces each $token$ pair and copies the rest. With "a" standing for "Main St", "To $a$ 5$"
// becomes "To Main St 5$": the last sign has no partner and stays. Inserted text is not searched
// for further tokens.
std::string cl_Localizer::Localize(const std::string& text) const
{
    std::string result;
    size_t pos = 0;
    for (;;) {
        size_t open = text.find('$', pos);
        if (open == std::string::npos)
            break;
        size_t close = text.find('$', open + 1);
        if (close == std::string::npos)
            break;
        result += text.substr(pos, open - pos);
        result += ResolveToken(text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    result += text.substr(pos);
    return result;
}

// Longer placeholders go first, since "YY" would otherwise break up "YYYY". The inserted values
// are digits, so later steps cannot match them. 7 March 2024 in "DD.MM.YYYY" gives "07.03.2024".
std::string cl_Localizer::FormatDate(int year, int month, int day, const std::string& pattern)
{
    std::string text = pattern;
    string_replace(text, "YYYY", string_format("%i", year));
    string_replace(text, "YY", string_format("%02i", year % 100));
    string_replace(text, "MM", string_format("%02i", month));
    string_replace(text, "M", string_format("%i", month));
    string_replace(text, "DD", string_format("%02i", day));
    string_replace(text, "D", string_format("%i", day));
    return text;
}

std::string cl_Localizer::FormatTime(int hour, int minute, const std::string& pattern)
{
    // On the 12-hour clock, 0 and 12 both show as 12, and 13 as 1: five past midnight in "hh:MM A"
    // gives "12:05 am".
    int hour12 = hour % 12;
    if (hour12 == 0)
        hour12 = 12;
    std::string text = pattern;
    string_replace(text, "HH", string_format("%02i", hour));
    string_replace(text, "hh", string_format("%02i", hour12));
    string_replace(text, "H", string_format("%i", hour));
    string_replace(text, "h", string_format("%i", hour12));
    string_replace(text, "MM", string_format("%02i", minute));
    string_replace(text, "M", string_format("%i", minute));
    string_replace(text, "A", hour < 12 ? "am" : "pm");
    return text;
}

std::string cl_Localizer::GetDateString(const st_DateTime& dateTime, const std::string& pattern) const
{
    return FormatDate(dateTime.m_Year, dateTime.m_Month, dateTime.m_Day, pattern);
}

std::string cl_Localizer::GetTimeString(const st_DateTime& dateTime, const std::string& pattern) const
{
    return FormatTime(dateTime.m_Hour, dateTime.m_Minute, pattern);
}

std::string cl_Localizer::GetDateTimeString(const st_DateTime& dateTime) const
{
    // The pattern holds the words "date" and "time" as placeholders. Both parts are formatted
    // beforehand because "MM" means the month in one and the minutes in the other.
    std::string text = m_DateTimeFormat;
    string_replace(text, "date", GetDateString(dateTime, m_DateFormat));
    string_replace(text, "time", GetTimeString(dateTime, m_TimeFormat));
    return text;
}

// Gives a duration, not a time of day, and drops leftover seconds: 5400 makes 1 hour and 90 - 60 =
// 30 minutes. Zero parts are left out, so anything below 60, negative values included, gives an
// empty string.
std::string cl_Localizer::GetTimeString(int seconds) const
{
    int hours = seconds / 3600;
    int minutes = seconds / 60 - hours * 60;
    std::string hourPart, minutePart;
    if (hours > 0)
        hourPart = string_format("%i %s", hours, ResolveToken(hours == 1 ? "_hour" : "_hours").c_str());
    if (minutes > 0)
        minutePart = string_format("%i %s", minutes, ResolveToken(minutes == 1 ? "_minute" : "_minutes").c_str());
    if (!hourPart.empty() && !minutePart.empty())
        return hourPart + ", " + minutePart;
    // At most one part has text here, so joining them needs no comma.
    return hourPart + minutePart;
}
