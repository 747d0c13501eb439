/*
 * Answers questions about the Linux system the program runs on: home folder, folder of the
 * executable, language and screen size. The functions are independent of each other, except that
 * GetPreferredLanguage uses LanguageCodeOfLocale to reduce locale names. One more function
 * prepares window-manager atoms and keeps its X connection for the life of the process.
 */
#include "platform/Platform.h"

#include <array>
#include <X11/Xlib.h>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

std::string GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; the user database is asked next.
    if (home && *home)
        return home;
    // sysconf returns -1 when it knows no limit, hence the fixed fallback size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry;
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and then leaves result null, so both
    // are tested. The strings of the entry live in buffer and are copied on return.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::string();
}

std::string GetApplicationDirectory()
{
    std::array<char, PATH_MAX> path;
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return "./";
    // readlink writes no terminating zero, so the length has to come from its return value.
    std::string exe(path.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    // The slash is kept so that file names can be appended directly: "/opt/game/bin" gives
    // "/opt/game/".
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

std::string LanguageCodeOfLocale(const std::string& locale)
{
    // LANGUAGE may hold a colon-separated list; only its first entry counts here.
    std::string first = locale.substr(0, locale.find(':'));
    // "de_DE.UTF-8" is cut at the underscore to "de". Without a separator, end is npos and the
    // whole entry is kept.
    size_t end = first.find_first_of("_.@");
    std::string code = first.substr(0, end);
    if (code == "C" || code == "POSIX")
        return std::string();
    return code;
}

static bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns the first language the user asks for that has a folder in langFolder, or an empty
// string. With LANGUAGE "fr:de" and only a "de" folder, "fr" is passed over and "de" returned.
std::string GetPreferredLanguage(const std::string& langFolder)
{
    static const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string folder = langFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        // Every entry of a LANGUAGE list is a candidate, in the user's order.
        std::string list(value);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            std::string code = LanguageCodeOfLocale(list.substr(start, end - start));
            if (!code.empty() && IsDirectory(folder + code))
                return code;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return std::string();
}

// Leaves width and height untouched when no X display can be opened.
bool GetMainDisplaySize(int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Screen* screen = DefaultScreenOfDisplay(display);
    width = WidthOfScreen(screen);
    height = HeightOfScreen(screen);
    XCloseDisplay(display);
    return width > 0 && height > 0;
}

bool PrepareWindowCloseProtocol()
{
    // The connection stays open: a server whose last client leaves resets and
    // forgets its atoms before the renderer connects.
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // False makes the server create the atom if it does not exist yet.
    XInternAtom(display, "WM_PROTOCOLS", False);
    XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSync(display, False);
    return true;
}

} // namespace Platform
