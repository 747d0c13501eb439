/*
 * Connects the log and the game clock to an OGRE overlay: messages come in through Log, frame
 * times through Update, and the lines on show are kept in one list with an age each.
 */
#pragma once
#include <string>
#include <vector>
#include "common/Interfaces/ISingleton.h"
#include "common/Interfaces/ILogListener.h"
#include "common/Interfaces/IGameTimeListener.h"

namespace Ogre {
class Overlay;
class OverlayContainer;
class OverlayElement;
}

// On-screen log: shows accepted log messages as lines over the game, five seconds each.
// Inactive until start() is called.
class cl_logIngame : public ILogListener, public IGameTimeListener, public ISingleton<cl_logIngame> {
public:
    struct logItem {
        float age = 0.0f;
        Ogre::OverlayElement* element = nullptr;
    };

    cl_logIngame();
    ~cl_logIngame() override;

    void start();
    void stop();
    void addFilter(en_LogTypeFlag bits) { m_Filter |= bits; }
    // Clears just the given bits: a mask of 7 less 2 leaves 5.
    void removeFilter(en_LogTypeFlag bits) { m_Filter &= ~bits; }

    bool Log(const std::string& message, en_LogTypeFlag type) override;
    void Update(float dt) override;

    bool IsStarted() const { return m_Started; }
    size_t GetLineCount() const { return m_Lines.size(); }

private:
    bool init();
    void deinit();
    void addLine(const std::string& message);
    void removeLine(size_t index);
    void setPosOfLabels();

    bool m_Started = false;
    // -1 has every bit set, so addFilter changes nothing until removeFilter has cleared a bit.
    int m_Filter = -1;
    int m_LineCounter = 0;
    // Raw pointers: erasing an entry frees neither the logItem nor its overlay element.
    std::vector<logItem*> m_Lines;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayContainer* m_Container = nullptr;
};
