#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>
#include <list>
#include <OgreScriptLoader.h>
#include <OgreDataStream.h>
#include "common/Interfaces/ISingleton.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Seam.h"

namespace Ogre {
class Camera;
class SceneManager;
}

// What chapter switching needs from the rest of the engine: cursor, cameras, GUI, the
// chapter loading screen, game state, scenes, characters, items, particle templates,
// spoken texts and the script system. Reached through cl_Seam<IChapterEnvironment>:
// the application installs the engine's implementation, tests their own; with none
// installed these steps are skipped and the paths and preferences read as empty.
class IChapterEnvironment {
public:
    virtual ~IChapterEnvironment() = default;

    virtual void HideMouse() = 0; // only when no hardware cursor is used
    virtual void ShowMouse() = 0; // same condition
    virtual void SetCamera(Ogre::Camera* camera) = 0;
    virtual void RestoreCamera() = 0;
    virtual void HidePartyPanel() = 0;
    virtual void StartLoadingScreen(Ogre::SceneManager* sceneManager, const std::string& title,
                                    const std::string& subtitle, const std::string& illustration) = 0;
    virtual void FinishLoadingScreen() = 0;
    // Game state's chapter load, with the running loading screen as progress listener.
    virtual void LoadGameStateChapter(const std::string& commonFolder, const std::string& chapterFolder) = 0;
    virtual void UnloadGameState() = 0;
    virtual void LoadAllCharacters() = 0;
    virtual void UnloadAllCharacters() = 0;
    virtual void UnloadAllItems() = 0;
    virtual void ReleaseCurrentScene() = 0;
    virtual void DestroyParticleTemplates() = 0;
    virtual void SetLeafId(const std::string& spokenTextId, const std::string& leafId) = 0;
    // Runs the script and returns the first string among its results ("" if none).
    virtual std::string RunStartSceneScript(const std::string& script) = 0;
    // Preferences.
    virtual std::string GetPreference(const std::string& key) = 0;
    virtual std::string GetGameDataPath() = 0;
    virtual std::string GetRuvpDataPath() = 0;
};

// Reads the game-data files (*.rvd, root element "ruvodata") as an OGRE script loader and
// hands every child element to the parser registered for its name. Also the chapter
// manager: chapter declarations, the current chapter, loading and unloading a chapter's
// resource groups ("CHAPTERDATA", "SPEACHDATA"), token files and leaf ids.
class cl_RuvodataLoader : public Ogre::ScriptLoader,
                          public IRuvodataParser,
                          public ISingleton<cl_RuvodataLoader> {
public:
    struct st_ChapterData {
        std::string m_Ruvpdata;
        std::vector<std::string> m_ResourceLocations;
        std::vector<std::string> m_ResourceArchives;
        std::vector<std::string> m_SpeachLocations;
        std::vector<std::string> m_SpeachArchives;
        std::string m_StartScene;
        std::string m_Title;
        std::string m_Subtitle;
        std::string m_IlluName;
        bool m_StartSceneIsScript = false;
        std::vector<std::string> m_LanguageFiles;
        std::vector<std::string> m_LeafIdFiles;
    };

    cl_RuvodataLoader();
    virtual ~cl_RuvodataLoader();

    // Ogre::ScriptLoader
    const Ogre::StringVector& getScriptPatterns() const override;
    void parseScript(Ogre::DataStreamPtr& stream, const Ogre::String& groupName) override;
    Ogre::Real getLoadingOrder() const override;

    // IRuvodataParser: the loader parses "chapterdata" itself.
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;

    // Parser registry.
    void AddParser(const std::string& elementName, IRuvodataParser* parser);
    void RemoveParser(const std::string& elementName, IRuvodataParser* parser);
    void NotifyUnloadGroup(const std::string& resourceGroup);

    // Registers the loader with OGRE's resource group manager; call before the resource
    // groups are initialised.
    void Init();
    // Parses every game-data file of every group again whose text changed; returns the count.
    int ReloadChangedScripts();
    // Parses one game-data text; parse errors are logged with the file name.
    void ParseText(const std::string& text, const std::string& resourceGroup, const std::string& fileName,
                   bool reload);

    // Chapters.
    void GetChapterIds(std::list<std::string>& ids) const;
    st_ChapterData GetChapterData(const std::string& id) const;
    bool IsChapterDeclared(const std::string& id) const;
    const std::string& GetCurrentChapter() const { return m_CurrentChapter; }
    std::string GetCurrentRuvpdataPath();
    // The script-data folder of a declared chapter; "" for an unknown one.
    std::string GetRuvpdataPath(const std::string& chapterId);
    std::string GetStartScene();
    bool EnsureChapter(const std::string& id, bool force = false);
    void GameOver();
    bool LoadChapter(const std::string& id);
    bool UnloadChapter(const std::string& id);
    void LoadLeafIds(Ogre::DataStreamPtr stream);

private:
    void LoadTokenFiles(const st_ChapterData& chapter);
    void LoadLeafIdFiles(const st_ChapterData& chapter);
    void CreateChapterGroup(const std::string& group, const std::vector<std::pair<std::string, std::string>>& locations);
    void DestroyChapterGroup(const std::string& group);

    std::set<int> m_ScriptHashes;
    std::string m_CurrentChapter;
    Ogre::Real m_LoadingOrder = 100.0f;
    Ogre::StringVector m_ScriptPatterns;
    std::map<std::string, IRuvodataParser*> m_Parsers;
    std::map<std::string, st_ChapterData> m_Chapters;
    bool m_Registered = false;
};
