/*
 * Test doubles that let the game-data loader run without the engine behind it and leave the
 * evidence as plain strings. What the loader hands over is appended to public vectors in call
 * order, and what it asks for is answered from public fields that a test can fill beforehand. Leaf
 * ids go to a list of their own and the getters leave no trace, so a test can compare the journal
 * of actions as a whole. Nothing here clears the lists, so entries pile up for as long as the
 * object lives.
 */
#pragma once
#include <string>
#include <vector>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/cl_RuvodataLoader.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

// Records what a parser was handed.
class cl_RecordingParser : public IRuvodataParser {
public:
    struct st_Call {
        std::string m_Element; // element name, its "id" attribute after a colon
        std::string m_Group;
        bool m_Reload;
    };
    void LoadFromXml(TiXmlElement* element, const std::string& group, bool reload) override
    {
        std::string name = element->ValueStr();
        // Attribute returns null when the element has no id. An "item" with id 'a' is stored as
        // "item:a", one without as plain "item".
        if (const char* id = element->Attribute("id"))
            name += std::string(":") + id;
        m_Loads.push_back({name, group, reload});
    }
    void UnloadGroup(const std::string& group) override { m_Unloads.push_back(group); }

    std::vector<st_Call> m_Loads;
    std::vector<std::string> m_Unloads;
};

// Stands in for the rest of the engine while a chapter loads; writes a journal of calls.
class cl_FakeChapterEnvironment : public IChapterEnvironment {
public:
    void HideMouse() override { m_Journal.push_back("HideMouse"); }
    void ShowMouse() override { m_Journal.push_back("ShowMouse"); }
    void SetCamera(Ogre::Camera* camera) override
    {
        // The values are copied out at once, because the camera and its scene manager may be gone
        // by the time a test looks. The camera must not be null and must belong to a scene
        // manager.
        m_Journal.push_back("SetCamera:" + camera->getName());
        m_CameraFov = camera->getFOVy().valueDegrees();
        m_CameraNear = camera->getNearClipDistance();
        m_CameraSceneManager = camera->getSceneManager()->getName();
    }
    void RestoreCamera() override { m_Journal.push_back("RestoreCamera"); }
    void HidePartyPanel() override { m_Journal.push_back("HidePartyPanel"); }
    void StartLoadingScreen(Ogre::SceneManager* sm, const std::string& title, const std::string& subtitle,
                            const std::string& illustration) override
    {
        m_Journal.push_back("StartLoadingScreen:" + sm->getName() + "|" + title + "|" + subtitle + "|" + illustration);
    }
    void FinishLoadingScreen() override { m_Journal.push_back("FinishLoadingScreen"); }
    void LoadGameStateChapter(const std::string& common, const std::string& chapter) override
    {
        m_Journal.push_back("LoadGameStateChapter:" + common + "|" + chapter);
    }
    void UnloadGameState() override { m_Journal.push_back("UnloadGameState"); }
    void LoadAllCharacters() override
    {
        // Characters load after the chapter's group, so its data must be there already.
        bool groupReady = Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("CHAPTERDATA");
        // A wrong order changes the text of the entry, so comparing the journal is enough to
        // notice it.
        m_Journal.push_back(groupReady ? "LoadAllCharacters" : "LoadAllCharacters(no group)");
    }
    void UnloadAllCharacters() override { m_Journal.push_back("UnloadAllCharacters"); }
    void UnloadAllItems() override { m_Journal.push_back("UnloadAllItems"); }
    void ReleaseCurrentScene() override { m_Journal.push_back("ReleaseCurrentScene"); }
    void DestroyParticleTemplates() override { m_Journal.push_back("DestroyParticleTemplates"); }
    void SetLeafId(const std::string& id, const std::string& leaf) override
    {
        m_LeafIds.push_back({id, leaf});
    }
    std::string RunStartSceneScript(const std::string& script) override
    {
        m_Journal.push_back("RunStartSceneScript:" + script);
        // The script text is only recorded, not run. The answer is whatever the test put here, an
        // empty string by default.
        return m_ScriptResult;
    }
    std::string GetPreference(const std::string& key) override
    {
        // Any key but "language" is answered like a preference that was left empty.
        return key == "language" ? m_Language : std::string();
    }
    std::string GetGameDataPath() override { return m_GameDataPath; }
    std::string GetRuvpDataPath() override { return m_RuvpDataPath; }

    std::vector<std::string> m_Journal;
    std::vector<std::pair<std::string, std::string>> m_LeafIds;
    std::string m_ScriptResult;
    std::string m_Language;
    std::string m_GameDataPath;
    std::string m_RuvpDataPath = "/scripts/";
    float m_CameraFov = 0, m_CameraNear = 0;
    std::string m_CameraSceneManager;
};

