#pragma once
#include <memory>
#include <string>
#include "common/cl_RuvodataLoader.h"

class cl_LoadingScreen;

// The engine's environment for chapter switching: reaches the HUD, the camera,
// the GUI, the game state, the scene, character and item managers, the particle
// kit, the pools, the script system and the preferences. Every one of them may be
// missing (tools and tests run without the whole application). The application
// installs it through cl_Seam<IChapterEnvironment>.
class cl_EngineChapterEnvironment : public IChapterEnvironment {
public:
    cl_EngineChapterEnvironment();
    ~cl_EngineChapterEnvironment() override;

    void HideMouse() override;
    void ShowMouse() override;
    void SetCamera(Ogre::Camera* camera) override;
    void RestoreCamera() override;
    void HidePartyPanel() override;
    void StartLoadingScreen(Ogre::SceneManager* sceneManager, const std::string& title, const std::string& subtitle,
                            const std::string& illustration) override;
    void FinishLoadingScreen() override;
    void LoadGameStateChapter(const std::string& commonFolder, const std::string& chapterFolder) override;
    void UnloadGameState() override;
    void LoadAllCharacters() override;
    void UnloadAllCharacters() override;
    void UnloadAllItems() override;
    void ReleaseCurrentScene() override;
    void DestroyParticleTemplates() override;
    void SetLeafId(const std::string& spokenTextId, const std::string& leafId) override;
    std::string RunStartSceneScript(const std::string& script) override;
    std::string GetPreference(const std::string& key) override;
    std::string GetGameDataPath() override;
    std::string GetRuvpDataPath() override;

private:
    std::unique_ptr<cl_LoadingScreen> m_Screen;
    bool m_NoPoolReported = false;
};
