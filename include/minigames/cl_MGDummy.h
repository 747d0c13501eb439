#pragma once
#include <string>
#include <vector>
#include "graphics/shots/cl_ShotGenerator.h"
#include "minigames/cl_Minigame.h"

namespace Ogre {
class Overlay;
class OverlayElement;
}

// Stands in for a minigame that is not built yet: lists the events the story expects and
// sends the one whose digit key is pressed. Optionally shows a backdrop and shot of the
// current scene while it runs. Only the story ends it.
class cl_MGDummy : public cl_Minigame {
public:
    struct st_Event {
        std::string name;
        std::string label;
        int keyCode = 0;
    };

    static constexpr int kKeyTab = 15;

    ~cl_MGDummy() override;

    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    // The digit keys 1..9 and 0 for the first ten events; later ones get no key (code 0).
    static int GetKeycodeForIndex(int index);
    static std::string GetStringForIndex(int index);
    // The two captions of the on-screen list.
    std::string GetHeaderCaption() const;
    std::string GetBodyCaption() const;

    const std::vector<st_Event>& GetEvents() const { return m_Events; }
    const std::string& GetTitle() const { return m_Title; }
    bool IsTextHidden() const { return m_TextHidden; }

    void CreateText(const std::string& name);
    void DestroyText();
    void HideText(bool hide);

private:
    bool m_TextHidden = false;
    std::string m_Backdrop;
    std::string m_Shot;
    std::string m_PreviousBackdrop;
    st_Shot m_PreviousShot;
    std::string m_Title;
    std::vector<st_Event> m_Events;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_Panel = nullptr;
    Ogre::OverlayElement* m_Header = nullptr;
    Ogre::OverlayElement* m_Body = nullptr;
};
