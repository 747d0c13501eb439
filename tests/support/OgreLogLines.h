#pragma once
// The lines written to OGRE's log, the game's log file, which the end-to-end runs read; the log
// is made for the test when the program has none.
#include <memory>
#include <string>
#include <vector>
#include <OgreLog.h>
#include <OgreLogManager.h>

class cl_OgreLogLines : public Ogre::LogListener {
public:
    cl_OgreLogLines()
    {
        if (!Ogre::LogManager::getSingletonPtr()) {
            m_Own = std::make_unique<Ogre::LogManager>();
            m_Own->createLog("test_lines.log", true, false, true);
        }
        Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this);
    }
    ~cl_OgreLogLines() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
    cl_OgreLogLines(const cl_OgreLogLines&) = delete;
    cl_OgreLogLines& operator=(const cl_OgreLogLines&) = delete;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        lines.push_back(message);
    }
    // The lines so far joined with "|", and forgotten.
    std::string Take()
    {
        std::string joined;
        for (const std::string& line : lines)
            joined += (joined.empty() ? "" : "|") + line;
        lines.clear();
        return joined;
    }
    std::vector<std::string> lines;

private:
    std::unique_ptr<Ogre::LogManager> m_Own;
};
