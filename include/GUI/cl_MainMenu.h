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

    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override {}
    void UnloadGroup(const std::string& resourceGroup) override {}

private:
    Ogre::SceneManager* m_SceneManager = nullptr;
    bool m_Shown = false;
    std::string m_Page;
};
