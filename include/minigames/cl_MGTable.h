#pragma once
#include <memory>
#include <string>
#include "minigames/cl_MGTableLogic.h"
#include "minigames/cl_SceneMinigame.h"

class cl_AnimatedPatch;
class cl_Scene;
namespace Ogre {
class Entity;
class SceneNode;
}

// The altar table: three turning discs, ten push buttons and a mirror cylinder in a scene of
// its own. The rules live in cl_MGTableLogic; this class is their stage on the real scene.
class cl_MGTable : public cl_SceneMinigame, public IMGTableStage {
public:
    cl_MGTable();
    ~cl_MGTable() override;

    bool Update(float seconds) override;
    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override;
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void OnAbort() override;
    void OnSceneLoaded(const std::string& name) override;

    // The developer keys jump between the parts only while the engine's debug switch is on.
    static bool DeveloperKeysEnabled();

    cl_MGTableLogic& GetLogic() { return m_Logic; }

    // The stage.
    bool GetBool(const std::string& key) override;
    int GetInt(const std::string& key) override;
    void SetBool(const std::string& key, bool value) override;
    void SetInt(const std::string& key, int value) override;
    void Send(const std::string& event) override { SendToCaller(event); }
    void PlaySound(const std::string& id) override;
    int GetDifficulty() override;
    bool TaskItemInState(const std::string& state) override;
    void InitClickObjects() override;
    void SetButtonFrame(int button, int frame) override;
    void StartButtonFlip(int button, int from, float speed) override;
    void ReadButton(int button, float dt, int& frameAhead, int& currentFrame) override;
    void StopButton(int button, int frame) override;
    void SetGlow(int button, bool on) override;
    void SetMaterial(const std::string& entity, const std::string& material, int subEntity) override;
    void TurnDisc(int disc, float degrees) override;
    void MoveCylinder(const Ogre::Vector3& localDelta) override;
    void SetCylinderVisible(bool visible) override;
    void ScrollReflection(const Ogre::Vector2& delta) override;
    void SetReflectionScroll(const Ogre::Vector2& scroll) override;

private:
    cl_Scene* Scene() const;
    cl_AnimatedPatch* Button(int button) const;
    Ogre::Entity* Entity(const std::string& name) const;
    Ogre::SceneNode* DiscNode(int disc) const;
    bool SequenceActive() const;
    cl_MGTableLogic::en_Target Pick(float x, float y, int& index) const;

    cl_MGTableLogic m_Logic;
    // Set while the puzzle's scene is up; a stopped puzzle touches no scene object.
    bool m_Live = false;
};
