#pragma once
#include "graphics/scene/ICurtainListener.h"
#include "minigames/cl_Minigame.h"

// A minigame played inside an adventure scene that its data names: it fades there through the
// curtain, is set up in OnSceneLoaded, and fades back to the scene it came from at the end.
// Input may arrive during the fade, before the set-up; derived games must bear that.
class cl_SceneMinigame : public cl_Minigame, public ICurtainListener {
public:
    ~cl_SceneMinigame() override;

    // Ends the game at once when its scene could not be reached; derived games that
    // override Update call this one.
    bool Update(float seconds) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    void OnCurtainUp() override {}
    void OnCurtainDown() override;
    // The game's scene is the current one now: derived games build their content here.
    virtual void OnSceneLoaded(const std::string& name) {}

    const std::string& GetScene() const { return m_Scene; }
    const std::string& GetPreviousScene() const { return m_PreviousScene; }
    bool IsSceneLoaded() const { return m_SceneLoaded; }

protected:
    std::string m_GameName;
    std::string m_PreviousScene;
    std::string m_Scene;

private:
    void StopListening();

    bool m_Listening = false;
    // Whether this run faded away from the previous scene, so the end fades back.
    bool m_Faded = false;
    // The camera's shot or generator in the previous scene when the game faded away.
    std::string m_PreviousView;
    bool m_SceneLoaded = false;
    bool m_Failed = false;
};
