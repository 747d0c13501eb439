#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>
#include <OgreConfigOptionMap.h>
#include "GUI/menu/cl_MainMenu.h"

// The main menu's rules that need neither a window nor the game: event numbers, the save
// lists' scrolling, settings choices and the editing of a UTF-8 name.
namespace MainMenuRules {

// The number an event such as "selectgame:3" carries after its prefix. Text that is not a
// number reads as 0, so a 0 counts only when the text is exactly "0"; false then, with number 0.
bool ReadEventNumber(const std::string& text, int& number);

// True when text begins with prefix; rest is what follows it.
bool SplitPrefix(const std::string& text, const std::string& prefix, std::string& rest);

// The first listed save of the load list: at least 0, then at most the last save (-1 with none).
int ClampLoadListOffset(int offset, int saveCount);
// The first row of the save list, whose row 0 is the free slot: never below 0.
int ClampSaveListOffset(int offset, int saveCount);

// Index of the last value that writes current, or -1 when current is empty or none does.
int LastValueIndexOf(const std::vector<cl_MainMenu::st_SettingsValue>& values, const std::string& current);
// The selection after one step forward (or back when reverse), wrapping around count values.
int StepSelection(int selected, int count, bool reverse);

// The render system's "Video Mode" choices worth offering: 16-bit modes and modes not above
// 1023 pixels wide are left out; the shown text ends before " @ ". False without the option.
bool BuildResolutionSet(const Ogre::ConfigOptionMap& options, cl_MainMenu::st_SettingsSet& set);
// The "FSAA" choices, the first maxValues of them, shown as the localised "$FSAA_<value>$".
bool BuildSmoothSet(const Ogre::ConfigOptionMap& options, std::size_t maxValues,
                    const std::function<std::string(const std::string&)>& localize,
                    cl_MainMenu::st_SettingsSet& set);

// UTF-8 names: a byte that continues a character (10xxxxxx).
inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
// Where the character that ends at end begins (0 when end is 0).
std::size_t PreviousCharacterStart(const std::string& text, std::size_t end);
// The longest start of text, in whole characters, that has at most maxBytes bytes.
std::string WholeCharactersWithin(const std::string& text, std::size_t maxBytes);

} // namespace MainMenuRules
