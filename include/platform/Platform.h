#pragma once
#include <string>

// Queries the game needs from the operating system.
namespace Platform {

// The user's home folder: $HOME, else the password database; "" when neither is known.
std::string GetHomeFolder();

// The folder of the running executable, with a trailing slash.
std::string GetApplicationDirectory();

// The first language named by LANGUAGE, LC_ALL, LC_MESSAGES or LANG (in that order)
// whose language code has a localisation folder under langFolder; "" when none has.
std::string GetPreferredLanguage(const std::string& langFolder);

// Language code of a locale text: "de_DE.UTF-8" -> "de", "en:fr" -> "en", "C"/"POSIX" -> "".
std::string LanguageCodeOfLocale(const std::string& locale);

// Size of the main display in pixels; false when no display can be asked.
bool GetMainDisplaySize(int& width, int& height);

// Makes sure the X server knows the window-close protocol atoms before a window is
// connects: the renderer only looks them up, and a server without a window manager may
// not have them yet, which would leave the window without a working close request.
// False when there is no X display at all.
bool PrepareWindowCloseProtocol();

} // namespace Platform
