/*
 * Saves small text files so that a reader finds either the old contents or the new, not a
 * half-written mix. ReplaceUserFile writes a temporary file, flushes it and renames it over the
 * target; WriteUserFile adds the reporting, which remembers failed paths in a set shared by the
 * whole process. KeepDamagedUserFile moves an unreadable file out of the way before defaults can
 * overwrite it, and SaveOgreSettings builds its text and saves it through WriteUserFile.
 */
#include "common/UserFile.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include "common/Logger.h"

namespace {

// Paths whose last write failed and was reported: a folder that cannot be written is reported
// once, not at every save.
std::set<std::string>& FailedPaths()
{
    static std::set<std::string> paths;
    return paths;
}

// Always returns false, so a failing step can return it directly. The error number comes in as an
// argument because unlink may overwrite errno. An empty temporary name means there is nothing to
// remove.
bool Fail(const std::string& temporary, const char* step, int error, std::string& problem)
{
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    problem = std::string(step) + ": " + std::generic_category().message(error);
    return false;
}

bool SameContents(const std::string& path, const std::string& contents)
{
    std::error_code ec;
    // The size is compared first, so a file of another length is not read at all. An error here
    // counts as different and leads to a normal write.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != contents.size() || ec)
        return false;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        const std::string current((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return !file.bad() && current == contents;
    } catch (const std::exception&) {
        return false;
    }
}

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReplaceUserFile(const std::string& path, const std::string& contents, std::string& problem)
{
    if (SameContents(path, contents))
        return true;

    // The temporary file lies beside the target because rename cannot cross file systems. mkstemp
    // fills in the six X in place, hence the writable buffer.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return Fail("", "creating a temporary file", errno, problem);

    // The new file keeps the old one's permissions; mkstemp makes it private.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    size_t written = 0;
    // write may take only part of the data, so the loop goes on from what was written. A result of
    // 0 is treated as a full disk, since repeating it might never end.
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return Fail(temporary, "writing", error, problem);
        }
        written += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename; otherwise a crash could leave the new name on an
    // empty or partial file.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(temporary, "flushing", error, problem);
    }
    if (::close(fd) != 0)
        return Fail(temporary, "closing", errno, problem);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return Fail(temporary, "renaming", errno, problem);

    // The rename itself must reach the disk too.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    // A failure from here on is not reported: the target has already been replaced.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void ReportUserFileWrite(const std::string& path, bool written, const std::string& problem)
{
    // A success forgets the path, so a later failure is logged again.
    if (written)
        FailedPaths().erase(path);
    else if (FailedPaths().insert(path).second)
        LOG_ERROR("'%s' cannot be saved (%s); the file on disk is left as it was.", path.c_str(), problem.c_str());
}

bool WriteUserFile(const std::string& path, const std::string& contents)
{
    std::string problem;
    const bool written = ReplaceUserFile(path, contents, problem);
    ReportUserFileWrite(path, written, problem);
    return written;
}

std::string KeepDamagedUserFile(const std::string& path, const std::string& reason)
{
    namespace fs = std::filesystem;
    std::string aside = path + ".damaged";
    std::error_code ec;
    // exists follows links and reports a dangling one as absent, so is_symlink is asked too. For
    // "a.cfg" the names tried are "a.cfg.damaged", "a.cfg.damaged-2", "a.cfg.damaged-3" and so on.
    for (int n = 2; fs::exists(aside, ec) || fs::is_symlink(aside, ec); ++n)
        aside = path + ".damaged-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        LOG_ERROR("'%s' cannot be read (%s) nor moved aside: %s.", path.c_str(), reason.c_str(), ec.message().c_str());
        return "";
    }
    LOG_ERROR("'%s' cannot be read (%s); it is kept as '%s' and the defaults are used.", path.c_str(), reason.c_str(),
              aside.c_str());
    return aside;
}

bool SaveOgreSettings(Ogre::Root& root, const std::string& path)
{
    std::ostringstream text;
    Ogre::RenderSystem* active = root.getRenderSystem();
    // Without an active render system the name is left blank, but the sections of the available
    // ones are still written.
    text << "Render System=" << (active ? active->getName() : Ogre::String()) << "\n";
    for (Ogre::RenderSystem* system : root.getAvailableRenderers()) {
        text << "\n[" << system->getName() << "]\n";
        for (const auto& option : system->getConfigOptions())
            text << option.first << "=" << option.second.currentValue << "\n";
    }
    return WriteUserFile(path, text.str());
}
