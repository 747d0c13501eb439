/*
 * Holds the menu's rules as functions of their arguments: reading numbers and prefixes from event
 * texts, keeping list offsets in range, building settings sets from the render system's options
 * and cutting UTF-8 text between characters. They change no menu state themselves; results come
 * back as return values or through reference parameters, and the caller stores them.
 */
#include "GUI/menu/MainMenuRules.h"
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace MainMenuRules {

namespace {

// A leading decimal integer as C reads it ("12abc" is 12); 0 for no number or one out of range.
int LeadingInteger(const std::string& text)
{
    // strtol sets errno on overflow but does not clear it, so an older error would look like a new
    // one.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return int(value);
}

const Ogre::ConfigOption* FindOption(const Ogre::ConfigOptionMap& options, const std::string& name)
{
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

int IndexOfCurrent(const cl_MainMenu::st_SettingsSet& set, const std::string& current)
{
    for (std::size_t i = 0; i < set.values.size(); ++i)
        if (set.values[i].preferenceValue == current)
            return int(i);
    // This 0 also comes back for an empty set, so callers must check for values before they use
    // the index.
    return 0;
}

} // namespace

bool ReadEventNumber(const std::string& text, int& number)
{
    number = LeadingInteger(text);
    // A 0 counts as read only if the text is exactly "0"; "abc" and "0x" both fail, while "12abc"
    // passes as 12.
    return number != 0 || text == "0";
}

bool SplitPrefix(const std::string& text, const std::string& prefix, std::string& rest)
{
    // A text shorter than the prefix compares unequal, and rest then stays untouched.
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    rest = text.substr(prefix.size());
    return true;
}

int ClampLoadListOffset(int offset, int saveCount)
{
    if (offset < 0)
        offset = 0;
    // With 5 saves an offset of 9 becomes 4. With no saves the result is -1, which callers must
    // expect.
    if (offset > saveCount - 1)
        offset = saveCount - 1;
    return offset;
}

int ClampSaveListOffset(int offset, int saveCount)
{
    offset = ClampLoadListOffset(offset, saveCount);
    return offset < 0 ? 0 : offset;
}

int LastValueIndexOf(const std::vector<cl_MainMenu::st_SettingsValue>& values, const std::string& current)
{
    // An unset preference must not match a value that was written without a preference value.
    if (current.empty())
        return -1;
    for (int i = int(values.size()) - 1; i >= 0; --i)
        if (values[i].preferenceValue == current)
            return i;
    return -1;
}

int StepSelection(int selected, int count, bool reverse)
{
    if (count <= 0)
        return 0;
    // The remainder keeps its sign in C++: stepping back from 0 of 3 gives -1, which becomes 2.
    int next = (selected + (reverse ? -1 : 1)) % count;
    return next < 0 ? next + count : next;
}

bool BuildResolutionSet(const Ogre::ConfigOptionMap& options, cl_MainMenu::st_SettingsSet& set)
{
    const Ogre::ConfigOption* mode = FindOption(options, "Video Mode");
    if (!mode)
        return false;
    set = cl_MainMenu::st_SettingsSet();
    set.preference = "resolution";
    static const std::string separator = " @ ";
    for (const std::string& value : mode->possibleValues) {
        std::string text = value;
        std::string colour;
        const std::size_t at = value.find(separator);
        if (at != std::string::npos) {
            text = value.substr(0, at);
            colour = value.substr(at + separator.size());
        }
        // A mode without a colour part has an empty colour and passes.
        if (colour.compare(0, 6, "16-bit") == 0)
            continue;
        const std::size_t x = value.find(" x ");
        // A value without " x " counts as width 0 and is dropped; 1024 is the smallest width kept.
        const int width = x == std::string::npos ? 0 : LeadingInteger(value.substr(0, x));
        if (width <= 1023)
            continue;
        set.values.push_back({text, value});
    }
    // If the current mode was filtered out, the first value is selected.
    set.selected = IndexOfCurrent(set, mode->currentValue);
    return true;
}

bool BuildSmoothSet(const Ogre::ConfigOptionMap& options, std::size_t maxValues,
                    const std::function<std::string(const std::string&)>& localize,
                    cl_MainMenu::st_SettingsSet& set)
{
    const Ogre::ConfigOption* fsaa = FindOption(options, "FSAA");
    if (!fsaa)
        return false;
    set = cl_MainMenu::st_SettingsSet();
    set.preference = "FSAA";
    for (const std::string& value : fsaa->possibleValues) {
        if (set.values.size() >= maxValues)
            break;
        set.values.push_back({localize("$FSAA_" + value + "$"), value});
    }
    set.selected = IndexOfCurrent(set, fsaa->currentValue);
    return true;
}

std::size_t PreviousCharacterStart(const std::string& text, std::size_t end)
{
    if (end > text.size())
        end = text.size();
    if (end == 0)
        return 0;
    std::size_t start = end - 1;
    // A character has at most three continuation bytes; a stray run goes one byte at a time.
    for (int n = 0; n < 3 && start > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[start])); ++n)
        --start;
    // Three steps back and still no first byte means malformed text, so a single byte is taken.
    if (IsUtf8Continuation(static_cast<unsigned char>(text[start])))
        return end - 1;
    return start;
}

std::string WholeCharactersWithin(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // text[end] is the first byte cut off. If it continues a character, that character is split
    // and goes completely: a two-byte character with a limit of 1 gives an empty text.
    while (end > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

} // namespace MainMenuRules
