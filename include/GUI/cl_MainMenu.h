#pragma once
#include <string>
#include "common/Interfaces/IRuvodataParser.h"

namespace Ogre {
class SceneManager;
}

// The main menu, drawn as the pages of a book.
class cl_MainMenu : public IRuvodataParser {
public:
    cl_MainMenu();
    virtual ~cl_MainMenu();

    void Init(Ogre::SceneManager* sceneManager) { m_SceneManager = sceneManager; }
    void Show(const std::string& page);
    void Hide() { m_Shown = false; }
    bool IsShown() const { return m_Shown; }
    const std::string& GetPage() const { return m_Page; }

    // Input the GUI system routes here while the menu is shown, and the per-frame tick.
    virtual void KeyDown(int keyCode) {}
    // One typed character, UTF-8.
    virtual void CharInput(const std::string& character) {}
    virtual void MouseMoved(float x, float y, float wheel) {}
    virtual void Click(float x, float y, int button) {}
    virtual void Update(float dt) {}
    virtual void DeInit() {}

    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override {}
    void UnloadGroup(const std::string& resourceGroup) override {}

private:
    Ogre::SceneManager* m_SceneManager = nullptr;
    bool m_Shown = false;
    std::string m_Page;
};
